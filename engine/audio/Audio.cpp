#include "engine/audio/Audio.h"

#include <algorithm>
#include <cstdio>

namespace eng {

namespace {

Audio* backend = nullptr;

RecordingAudio& nullBackend() {
    static auto* instance = new RecordingAudio;  // lives for the whole process
    return *instance;
}

float clamp01(float v) { return v > 0 ? std::min(v, 1.0f) : 0.0f; }  // NaN -> 0

std::string number(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}

}  // namespace

Audio& Audio::getInstance() { return backend ? *backend : nullBackend(); }

void Audio::setBackend(Audio* b) { backend = b; }

Audio::~Audio() {
    if (backend == this) backend = nullptr;
}

void RecordingAudio::preloadMusic(const std::string& file) { calls.push_back("preloadMusic " + file); }

void RecordingAudio::playMusic(const std::string& file, bool loop) {
    calls.push_back("playMusic " + file + (loop ? " loop" : " once"));
    playing_ = true;
    paused_ = false;
}

void RecordingAudio::pauseMusic() {
    calls.push_back("pauseMusic");
    if (playing_) paused_ = true;
}

void RecordingAudio::resumeMusic() {
    calls.push_back("resumeMusic");
    paused_ = false;
}

void RecordingAudio::stopMusic(bool releaseData) {
    calls.push_back(releaseData ? "stopMusic release" : "stopMusic");
    playing_ = paused_ = false;
}

void RecordingAudio::setMusicVolume(float v) {
    musicVolume_ = clamp01(v);
    calls.push_back("setMusicVolume " + number(musicVolume_));
}

void RecordingAudio::preloadEffect(const std::string& file) { calls.push_back("preloadEffect " + file); }

unsigned RecordingAudio::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    std::string line = "playEffect " + file;
    if (loop) line += " loop";
    if (pitch != 1.0f || pan != 0.0f || gain != 1.0f)
        line += " pitch=" + number(pitch) + " pan=" + number(pan) + " gain=" + number(gain);
    calls.push_back(line);
    return nextId_++;
}

void RecordingAudio::stopEffect(unsigned id) { calls.push_back("stopEffect " + std::to_string(id)); }

void RecordingAudio::stopAllEffects() { calls.push_back("stopAllEffects"); }

void RecordingAudio::setEffectsVolume(float v) {
    effectsVolume_ = clamp01(v);
    calls.push_back("setEffectsVolume " + number(effectsVolume_));
}

}  // namespace eng
