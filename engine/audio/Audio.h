// Background music (one at a time) and sound effects. The backend is chosen by the
// application: SDL_mixer with a device, else the null backend, which is silent and
// keeps nothing but the state it answers with (headless runs, machines without a
// sound card). Tests install a recording backend of their own (tests/support).
#pragma once

#include <string>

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

// The null backend: silent, and as small however long it runs. It answers as a
// device would (the music plays until paused or stopped, volumes are clamped to
// 0..1, every effect gets a new id) and remembers nothing else.
class NullAudio : public Audio {
public:
    void preloadMusic(const std::string&) override {}
    void playMusic(const std::string& file, bool loop) override;
    void pauseMusic() override;
    void resumeMusic() override;
    void stopMusic(bool releaseData = false) override;
    bool isMusicPlaying() const override { return playing_ && !paused_; }
    void setMusicVolume(float v) override;
    float getMusicVolume() const override { return musicVolume_; }
    void preloadEffect(const std::string&) override {}
    unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                        float gain = 1.0f) override;
    void stopEffect(unsigned) override {}
    void stopAllEffects() override {}
    void setEffectsVolume(float v) override;
    float getEffectsVolume() const override { return effectsVolume_; }

private:
    bool playing_ = false, paused_ = false;
    float musicVolume_ = 1, effectsVolume_ = 1;
    unsigned nextId_ = 1;
};

}  // namespace eng
