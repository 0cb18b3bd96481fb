// The SDL_mixer audio backend: one background music (Mix_Music, streamed) and
// effects as Mix_Chunk, decoded once and cached by file name, each play on its own
// mixer channel. Files are found through FileUtils; one that is missing or can't be
// decoded (a WAV cut short, an MP3 whose frames are cut short or damaged) is told
// once, by name, as a warning, and plays nothing. The libraries underneath say
// nothing of their own (ALSA without a sound card, libmpg123 about a damaged MP3).
//
//   eng::SdlAudio sdl;
//   if (sdl.open()) eng::Audio::setBackend(&sdl);   // else the null backend stays
#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/audio/Audio.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace eng {

class SdlAudio : public Audio {
public:
    SdlAudio() = default;
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // Opens the audio device; false with one log line if there is none.
    bool open(int channels = 16);
    void close();                       // stops everything and frees what was loaded
    bool isOpen() const { return open_; }

    void preloadMusic(const std::string& file) override;
    void playMusic(const std::string& file, bool loop) override;
    void pauseMusic() override;
    void resumeMusic() override;
    void stopMusic(bool releaseData = false) override;
    bool isMusicPlaying() const override;
    void setMusicVolume(float volume) override;
    float getMusicVolume() const override { return musicVolume_; }

    void preloadEffect(const std::string& file) override;
    unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                        float gain = 1.0f) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;
    void setEffectsVolume(float volume) override;
    float getEffectsVolume() const override { return effectsVolume_; }

private:
    template <class T, class Load>
    T* cached(std::unordered_map<std::string, T*>& cache, const std::string& file, const char* kind, Load load);
    Mix_Music* music(const std::string& file);
    Mix_Chunk* chunk(const std::string& file);
    void applyVolume(int channel);

    bool open_ = false;
    std::unordered_map<std::string, Mix_Music*> musics_;
    std::unordered_map<std::string, Mix_Chunk*> chunks_;
    std::unordered_set<std::string> missing_;   // files already reported as unloadable
    std::vector<unsigned> channelIds_;          // the effect id each channel last played
    std::vector<float> channelGains_;
    std::string currentMusic_;
    float musicVolume_ = 1, effectsVolume_ = 1;
    unsigned nextId_ = 1;
};

}  // namespace eng
