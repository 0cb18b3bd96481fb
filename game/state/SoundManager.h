// The one background music and the sound effects, gated by the sound switch.
#pragma once

#include "engine/base/Ref.h"

// Index: file. 0 is the background music, 1..6 the effects.
extern const char* const soundFiles[7];

class SoundManager : public eng::Ref {
public:
    static SoundManager* getInstance();
    void loadSound();
    void playGameBgMusic(int type);
    void pauseGameBgMusic();
    void resumeGameBgMusic();
    void playBtnClickAudio();
    void playEffectMusic(const char* file, bool loop);
    void stopAllEffectMusic();

    static void resetInstanceForTests();

private:
    SoundManager();
    static SoundManager* soundManager;
    bool musicStarted = false;
    int musicType = 0;
};
