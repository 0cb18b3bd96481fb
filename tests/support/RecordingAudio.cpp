#include "tests/support/RecordingAudio.h"

#include <cstdio>

namespace {

std::string number(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}

}  // namespace

void RecordingAudio::preloadMusic(const std::string& file) { calls.push_back("preloadMusic " + file); }

void RecordingAudio::playMusic(const std::string& file, bool loop) {
    calls.push_back("playMusic " + file + (loop ? " loop" : " once"));
    NullAudio::playMusic(file, loop);
}

void RecordingAudio::pauseMusic() {
    calls.push_back("pauseMusic");
    NullAudio::pauseMusic();
}

void RecordingAudio::resumeMusic() {
    calls.push_back("resumeMusic");
    NullAudio::resumeMusic();
}

void RecordingAudio::stopMusic(bool releaseData) {
    calls.push_back(releaseData ? "stopMusic release" : "stopMusic");
    NullAudio::stopMusic(releaseData);
}

void RecordingAudio::setMusicVolume(float v) {
    NullAudio::setMusicVolume(v);
    calls.push_back("setMusicVolume " + number(getMusicVolume()));
}

void RecordingAudio::preloadEffect(const std::string& file) { calls.push_back("preloadEffect " + file); }

unsigned RecordingAudio::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    std::string line = "playEffect " + file;
    if (loop) line += " loop";
    if (pitch != 1.0f || pan != 0.0f || gain != 1.0f)
        line += " pitch=" + number(pitch) + " pan=" + number(pan) + " gain=" + number(gain);
    calls.push_back(line);
    return NullAudio::playEffect(file, loop, pitch, pan, gain);
}

void RecordingAudio::stopEffect(unsigned id) { calls.push_back("stopEffect " + std::to_string(id)); }

void RecordingAudio::stopAllEffects() { calls.push_back("stopAllEffects"); }

void RecordingAudio::setEffectsVolume(float v) {
    NullAudio::setEffectsVolume(v);
    calls.push_back("setEffectsVolume " + number(getEffectsVolume()));
}
