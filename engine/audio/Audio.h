// Background music (one at a time) and sound effects. The backend is chosen by the
// platform: SDL_mixer with a device, or the null backend that only records what
// was asked (tests, headless runs, machines without a sound card).
#pragma once

#include <string>
#include <vector>

namespace eng {

class Audio {
public:
    static Audio& getInstance();
    static void setBackend(Audio* backend);   // not owned; nullptr: the null backend

    virtual ~Audio();                          // a backend that goes gives way to the null one
    virtual void preloadMusic(const std::string& file) = 0;
    virtual void playMusic(const std::string& file, bool loop) = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual void stopMusic(bool releaseData = false) = 0;
    virtual bool isMusicPlaying() const = 0;
    virtual void setMusicVolume(float volume) = 0;      // 0..1
    virtual float getMusicVolume() const = 0;

    virtual void preloadEffect(const std::string& file) = 0;
    // Returns an id for stopEffect; 0 if nothing plays.
    virtual unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.0f,
                                float pan = 0.0f, float gain = 1.0f) = 0;
    virtual void stopEffect(unsigned id) = 0;
    virtual void stopAllEffects() = 0;
    virtual void setEffectsVolume(float volume) = 0;
    virtual float getEffectsVolume() const = 0;
};

// The null backend: silent, and a record of every call, one line each:
//   "preloadMusic menu.mp3", "playMusic menu.mp3 loop" (or "once"), "pauseMusic",
//   "resumeMusic", "stopMusic" (or "stopMusic release"), "setMusicVolume 0.5",
//   "preloadEffect fruit.wav", "playEffect fruit.wav" (then " loop" when looping, then
//   " pitch=P pan=Q gain=G" when any differs from 1, 0, 1), "stopEffect 3",
//   "stopAllEffects", "setEffectsVolume 0.5". Volumes are clamped to 0..1.
class RecordingAudio : public Audio {
public:
    std::vector<std::string> calls;
    // Audio's pure virtuals, each appending one line to `calls`.
    void preloadMusic(const std::string& file) override;
    void playMusic(const std::string& file, bool loop) override;
    void pauseMusic() override;
    void resumeMusic() override;
    void stopMusic(bool releaseData = false) override;
    bool isMusicPlaying() const override { return playing_ && !paused_; }
    void setMusicVolume(float v) override;
    float getMusicVolume() const override { return musicVolume_; }
    void preloadEffect(const std::string& file) override;
    unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                        float gain = 1.0f) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;
    void setEffectsVolume(float v) override;
    float getEffectsVolume() const override { return effectsVolume_; }

private:
    bool playing_ = false, paused_ = false;
    float musicVolume_ = 1, effectsVolume_ = 1;
    unsigned nextId_ = 1;
};

}  // namespace eng
