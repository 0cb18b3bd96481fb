/*
 * Hands callers the installed backend through one raw pointer, or a lazily built silent object
 * while none is set, and gives that object its play and pause state, clamped volumes and effect
 * ids.
 */
#include "engine/audio/Audio.h"

#include <algorithm>

namespace eng {

namespace {

Audio* backend = nullptr;

NullAudio& nullBackend() {
    static auto* instance = new NullAudio;  // lives for the whole process
    return *instance;
}

float clamp01(float v) { return v > 0 ? std::min(v, 1.0f) : 0.0f; }  // NaN -> 0

}  // namespace

Audio& Audio::getInstance() { return backend ? *backend : nullBackend(); }

void Audio::setBackend(Audio* b) { backend = b; }

Audio::~Audio() {
    // A backend destroyed after another was installed must leave that newer one in place.
    if (backend == this) backend = nullptr;
}

void NullAudio::playMusic(const std::string&, bool) {
    playing_ = true;
    paused_ = false;
}

void NullAudio::pauseMusic() {
    if (playing_) paused_ = true;
}

// Leaves playing_ alone, so resuming after a stop starts nothing.
void NullAudio::resumeMusic() { paused_ = false; }

void NullAudio::stopMusic(bool) { playing_ = paused_ = false; }

void NullAudio::setMusicVolume(float v) { musicVolume_ = clamp01(v); }

unsigned NullAudio::playEffect(const std::string&, bool, float, float, float) {
    const unsigned id = nextId_++;
    if (nextId_ == 0) nextId_ = 1;  // 0 means "nothing plays"
    return id;
}

void NullAudio::setEffectsVolume(float v) { effectsVolume_ = clamp01(v); }

}  // namespace eng
