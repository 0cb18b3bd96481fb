// An audio backend for tests: silent, and a record of every call, one line each:
//   "preloadMusic menu.mp3", "playMusic menu.mp3 loop" (or "once"), "pauseMusic",
//   "resumeMusic", "stopMusic" (or "stopMusic release"), "setMusicVolume 0.5",
//   "preloadEffect fruit.wav", "playEffect fruit.wav" (then " loop" when looping, then
//   " pitch=P pan=Q gain=G" when any differs from 1, 0, 1), "stopEffect 3",
//   "stopAllEffects", "setEffectsVolume 0.5". It answers as the null backend does
// (eng::NullAudio): the music plays until paused or stopped, volumes are clamped to 0..1.
#pragma once

#include <string>
#include <vector>

#include "engine/audio/Audio.h"

class RecordingAudio : public eng::NullAudio {
public:
    std::vector<std::string> calls;

    void preloadMusic(const std::string& file) override;
    void playMusic(const std::string& file, bool loop) override;
    void pauseMusic() override;
    void resumeMusic() override;
    void stopMusic(bool releaseData = false) override;
    void setMusicVolume(float v) override;
    void preloadEffect(const std::string& file) override;
    unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                        float gain = 1.0f) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;
    void setEffectsVolume(float v) override;
};
