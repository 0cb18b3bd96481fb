#include "game/state/SoundManager.h"

#include "engine/audio/Audio.h"
#include "game/state/DataManager.h"

const char* const soundFiles[7] = {
    "menu.mp3",          // background music, music types 1 and 2
    "button.wav",        // button clicks
    "fruit.wav",         // a coin fruit taken
    "jump_3.wav",        // preloaded, never played
    "iceIn.wav",         // a combo pop-up
    "hit_shikuai.wav",   // an obstacle smashed
    "die.wav",           // the cat dies
};

SoundManager* SoundManager::soundManager = nullptr;

namespace {

// The one sound switch gates music and effects alike.
bool soundOn() { return DataManager::getInstance()->getIsMusic(); }

eng::Audio& audio() { return eng::Audio::getInstance(); }

}  // namespace

SoundManager::SoundManager() {
    audio().setMusicVolume(0.5f);
    audio().setEffectsVolume(0.5f);
    loadSound();
}

SoundManager* SoundManager::getInstance() {
    if (!soundManager) soundManager = new SoundManager();
    return soundManager;
}

void SoundManager::resetInstanceForTests() {
    if (soundManager) soundManager->release();
    soundManager = nullptr;
}

void SoundManager::loadSound() {
    audio().preloadMusic(soundFiles[0]);
    for (int i = 1; i < 7; ++i) audio().preloadEffect(soundFiles[i]);
}

void SoundManager::playGameBgMusic(int type) {
    if (!soundOn()) return;   // nothing is remembered either
    if (!musicStarted) {
        musicStarted = true;
        musicType = type;
        if (type == 1 || type == 2) audio().playMusic(soundFiles[0], true);
        return;
    }
    if (type == musicType) return;   // the music already playing goes on
    audio().stopMusic(false);        // its data stays loaded
    musicType = type;
    if (type == 1 || type == 2) audio().playMusic(soundFiles[0], true);
}

void SoundManager::pauseGameBgMusic() { audio().pauseMusic(); }

void SoundManager::resumeGameBgMusic() {
    if (musicStarted) {
        audio().resumeMusic();
    } else {
        playGameBgMusic(musicType != 0 ? musicType : 1);
    }
}

void SoundManager::playBtnClickAudio() { playEffectMusic(soundFiles[1], false); }

void SoundManager::playEffectMusic(const char* file, bool loop) {
    if (!soundOn() || !file) return;
    audio().playEffect(file, loop, 1.0f, 0.0f, 1.0f);
}

void SoundManager::stopAllEffectMusic() {
    if (!soundOn()) return;
    audio().stopAllEffects();
}
