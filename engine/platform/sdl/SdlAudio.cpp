#include "engine/platform/sdl/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#if !defined(__ANDROID__) && !defined(__EMSCRIPTEN__)
#define ENG_AUDIO_CHECKS_MP3   // with libmpg123, as the desktop's SDL_mixer decodes it
#include <alsa/asoundlib.h>
#include <mpg123.h>
#endif

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <memory>

#include "engine/base/Log.h"
#include "engine/files/FileUtils.h"
#include "engine/platform/Platform.h"

namespace eng {

namespace {

const char* const kTag = "audio";

// SDL_mixer is opened when sound starts, not linked: it brings some twenty libraries
// of its own (FluidSynth, GLib, JACK, libmodplug, ...) that every process would
// otherwise load and relocate before main, a headless one that never plays a sound
// too. Its functions are called through this table, typed from its header.
#define ENG_MIXER_FUNCTIONS(X)                                                                          \
    X(Mix_OpenAudio) X(Mix_Init) X(Mix_AllocateChannels) X(Mix_VolumeMusic) X(Mix_HaltChannel)          \
    X(Mix_HaltMusic) X(Mix_FreeMusic) X(Mix_FreeChunk) X(Mix_CloseAudio) X(Mix_Quit) X(Mix_LoadMUS)    \
    X(Mix_LoadWAV_RW) X(Mix_PlayMusic) X(Mix_PauseMusic) X(Mix_ResumeMusic) X(Mix_PlayingMusic)        \
    X(Mix_PausedMusic) X(Mix_PlayChannelTimed) X(Mix_SetPanning) X(Mix_Playing) X(Mix_Volume)

struct Mixer {
#define ENG_MIXER_POINTER(name) decltype(&::name) name = nullptr;
    ENG_MIXER_FUNCTIONS(ENG_MIXER_POINTER)
#undef ENG_MIXER_POINTER
    bool loaded = false;
    std::string problem;   // why it could not be loaded
};

#if defined(__ANDROID__)
constexpr const char* kMixerLibrary = "libSDL2_mixer.so";   // packed in the APK beside ours
#elif !defined(__EMSCRIPTEN__)
constexpr const char* kMixerLibrary = "libSDL2_mixer-2.0.so.0";
#endif

// The library, loaded at the first call (and kept for the process).
const Mixer& mixer() {
    static const Mixer m = [] {
        Mixer out;
#ifdef __EMSCRIPTEN__
        // A page has no libraries to open: SDL_mixer is linked in.
#define ENG_MIXER_LINK(name) out.name = &::name;
        ENG_MIXER_FUNCTIONS(ENG_MIXER_LINK)
#undef ENG_MIXER_LINK
        out.loaded = true;
#else
        void* handle = dlopen(kMixerLibrary, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = dlerror();
            out.problem = why ? why : std::string(kMixerLibrary) + " not found";
            return out;
        }
        bool all = true;
#define ENG_MIXER_LOAD(name)                                                         \
    out.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));             \
    if (!out.name) {                                                                  \
        all = false;                                                                  \
        if (out.problem.empty()) out.problem = std::string(kMixerLibrary) + " has no " #name; \
    }
        ENG_MIXER_FUNCTIONS(ENG_MIXER_LOAD)
#undef ENG_MIXER_LOAD
        out.loaded = all;
#endif
        return out;
    }();
    return m;
}

float clamp01(float v) { return v > 0 ? std::min(v, 1.0f) : 0.0f; }  // NaN -> 0

int mixVolume(float v) { return static_cast<int>(clamp01(v) * MIX_MAX_VOLUME + 0.5f); }

#ifdef ENG_AUDIO_CHECKS_MP3
// ALSA writes lines of its own on stderr when there is no sound card ("ALSA lib
// confmisc.c:855:(parse_card) cannot find card '0'", eight of them); the game says
// it in one line ("no audio device ...; sound is off"), so ALSA's are dropped. SDL
// loads the same libasound, so the handler is the one it uses.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}
#endif

bool endsWithMp3(const std::string& name) {
    if (name.size() < 4) return false;
    std::string ext = name.substr(name.size() - 4);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".mp3";
}

// What is wrong with an MP3, found by walking its frames with libmpg123, quietly
// (headers only, no decoding: some 3 ms for a 40 s track); "" if it is sound. SDL_mixer
// plays MP3 through libmpg123 too, which writes its own lines on stderr about a
// damaged file ("Note: Illegal Audio-MPEG-Header 0x... at offset 2139") and names no
// file: a damaged one is therefore told here, by name, and never handed to it.
std::string mp3Problem(const std::string& path) {
#ifndef ENG_AUDIO_CHECKS_MP3
    // A phone's or a page's SDL_mixer decodes MP3 without libmpg123 (and on a phone the
    // asset sits in the APK): its own load failure is the one line then.
    (void)path;
    return "";
#else
    static const bool ready = mpg123_init() == MPG123_OK;   // a no-op in libmpg123 1.27 and later
    if (!ready) return "";
    int err = MPG123_OK;
    mpg123_handle* h = mpg123_new(nullptr, &err);
    if (!h) return "";   // nothing to check with: SDL_mixer has its own say
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    std::string problem;
    if (mpg123_open(h, path.c_str()) != MPG123_OK) {
        problem = mpg123_strerror(h);
    } else {
        // The frame count the file declares (its Xing or LAME header), read before the walk.
        const long declared = static_cast<long>(mpg123_framelength(h));
        long frames = 0;
        int rc = MPG123_OK;
        while ((rc = mpg123_framebyframe_next(h)) == MPG123_OK || rc == MPG123_NEW_FORMAT) ++frames;
        if (rc != MPG123_DONE) {
            problem = "damaged after frame " + std::to_string(frames);
        } else if (frames == 0) {
            problem = "no MP3 audio in it";
        } else if (declared > 0 && frames * 100 < declared * 99) {
            problem = "cut short: " + std::to_string(frames) + " of its " + std::to_string(declared) + " frames";
        }
        mpg123_close(h);
    }
    mpg123_delete(h);
    return problem;
#endif
}

}  // namespace

std::unique_ptr<Audio> createAudioDevice() {
    auto audio = std::make_unique<SdlAudio>();
    if (!audio->open()) return nullptr;   // it has said why
    return audio;
}

SdlAudio::~SdlAudio() { close(); }

bool SdlAudio::open(int channels) {
    if (open_) return true;
#ifdef ENG_AUDIO_CHECKS_MP3
    snd_lib_error_set_handler(quietAlsa);
#endif
    // A WAV cut short is told and plays nothing, as any damaged sound is (SDL would
    // play the part before the cut without a word).
    SDL_SetHint(SDL_HINT_WAVE_TRUNCATION, "strict");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        ENG_LOGW(kTag, "no audio device (%s); sound is off", SDL_GetError());
        return false;
    }
    if (!mixer().loaded) {
        ENG_LOGW(kTag, "no SDL_mixer (%s); sound is off", mixer().problem.c_str());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    if (mixer().Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        ENG_LOGW(kTag, "no audio device (%s); sound is off", Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // MP3 comes through a decoder loaded on demand; without it the MP3 files fail to
    // load one by one (logged then), and WAV still plays.
    mixer().Mix_Init(MIX_INIT_MP3);
    channels = mixer().Mix_AllocateChannels(std::max(channels, 1));
    channelIds_.assign(static_cast<size_t>(channels), 0);
    channelGains_.assign(static_cast<size_t>(channels), 1.0f);
    mixer().Mix_VolumeMusic(mixVolume(musicVolume_));
    open_ = true;
    return true;
}

void SdlAudio::close() {
    if (!open_) return;
    mixer().Mix_HaltChannel(-1);
    mixer().Mix_HaltMusic();
    for (auto& [name, m] : musics_) mixer().Mix_FreeMusic(m);
    for (auto& [name, c] : chunks_) mixer().Mix_FreeChunk(c);
    musics_.clear();
    chunks_.clear();
    missing_.clear();
    currentMusic_.clear();
    channelIds_.clear();
    channelGains_.clear();
    mixer().Mix_CloseAudio();
    mixer().Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    open_ = false;
}

// Music and effects alike: decoded once per file name, a file that fails told once.
template <class T, class Load>
T* SdlAudio::cached(std::unordered_map<std::string, T*>& cache, const std::string& file, const char* kind,
                    Load load) {
    if (!open_) return nullptr;
    if (auto it = cache.find(file); it != cache.end()) return it->second;
    if (missing_.count(file)) return nullptr;
    const std::string path = FileUtils::getInstance().fullPathFor(file);
    if (path.empty()) {
        ENG_LOGW(kTag, "%s \"%s\" is missing: it plays nothing", kind, file.c_str());
        missing_.insert(file);
        return nullptr;
    }
    const std::string problem = endsWithMp3(path) ? mp3Problem(path) : std::string();
    T* data = problem.empty() ? load(path.c_str()) : nullptr;
    if (!data) {
        ENG_LOGW(kTag, "%s \"%s\" can't be decoded (%s): it plays nothing", kind, file.c_str(),
                 problem.empty() ? Mix_GetError() : problem.c_str());
        missing_.insert(file);
        return nullptr;
    }
    cache[file] = data;
    return data;
}

Mix_Music* SdlAudio::music(const std::string& file) {
    return cached(musics_, file, "music", [](const char* path) { return mixer().Mix_LoadMUS(path); });
}

Mix_Chunk* SdlAudio::chunk(const std::string& file) {
    return cached(chunks_, file, "effect",
                  [](const char* path) { return mixer().Mix_LoadWAV_RW(SDL_RWFromFile(path, "rb"), 1); });
}

void SdlAudio::preloadMusic(const std::string& file) { music(file); }

void SdlAudio::playMusic(const std::string& file, bool loop) {
    Mix_Music* m = music(file);
    if (!m) return;
    // loops: -1 for ever, 1 once.
    if (mixer().Mix_PlayMusic(m, loop ? -1 : 1) != 0) {
        ENG_LOGW(kTag, "can't play music \"%s\" (%s)", file.c_str(), Mix_GetError());
        return;
    }
    currentMusic_ = file;
}

void SdlAudio::pauseMusic() {
    if (open_) mixer().Mix_PauseMusic();
}

void SdlAudio::resumeMusic() {
    if (open_) mixer().Mix_ResumeMusic();
}

void SdlAudio::stopMusic(bool releaseData) {
    if (!open_) return;
    mixer().Mix_HaltMusic();
    if (releaseData && !currentMusic_.empty()) {
        if (auto it = musics_.find(currentMusic_); it != musics_.end()) {
            mixer().Mix_FreeMusic(it->second);
            musics_.erase(it);
        }
    }
    currentMusic_.clear();
}

bool SdlAudio::isMusicPlaying() const {
    return open_ && mixer().Mix_PlayingMusic() && !mixer().Mix_PausedMusic();
}

void SdlAudio::setMusicVolume(float volume) {
    musicVolume_ = clamp01(volume);
    if (open_) mixer().Mix_VolumeMusic(mixVolume(musicVolume_));
}

void SdlAudio::preloadEffect(const std::string& file) { chunk(file); }

unsigned SdlAudio::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    // SDL_mixer has no pitch control: a pitch other than 1.0 is accepted and the
    // effect plays at its own pitch.
    (void)pitch;
    Mix_Chunk* c = chunk(file);
    if (!c) return 0;
    int channel = mixer().Mix_PlayChannelTimed(-1, c, loop ? -1 : 0, -1);
    if (channel < 0 || static_cast<size_t>(channel) >= channelIds_.size()) return 0;  // every channel busy
    const size_t slot = static_cast<size_t>(channel);
    channelGains_[slot] = clamp01(gain);
    applyVolume(channel);
    // pan -1 is all left, 1 all right; 255/255 (the centre) switches panning off.
    float p = std::clamp(pan, -1.0f, 1.0f);
    if (p != p) p = 0;  // NaN
    Uint8 left = static_cast<Uint8>(p > 0 ? 255 * (1 - p) : 255);
    Uint8 right = static_cast<Uint8>(p < 0 ? 255 * (1 + p) : 255);
    mixer().Mix_SetPanning(channel, left, right);
    unsigned id = nextId_++;
    if (nextId_ == 0) nextId_ = 1;  // 0 means "nothing plays"
    channelIds_[slot] = id;
    return id;
}

void SdlAudio::stopEffect(unsigned id) {
    if (!open_ || id == 0) return;
    for (size_t ch = 0; ch < channelIds_.size(); ++ch) {
        // A channel that moved on to another effect keeps playing.
        if (channelIds_[ch] == id && mixer().Mix_Playing(static_cast<int>(ch)))
            mixer().Mix_HaltChannel(static_cast<int>(ch));
    }
}

void SdlAudio::stopAllEffects() {
    if (open_) mixer().Mix_HaltChannel(-1);
}

void SdlAudio::setEffectsVolume(float volume) {
    effectsVolume_ = clamp01(volume);
    for (size_t ch = 0; ch < channelIds_.size(); ++ch) applyVolume(static_cast<int>(ch));
}

void SdlAudio::applyVolume(int channel) {
    if (!open_) return;
    mixer().Mix_Volume(channel, mixVolume(effectsVolume_ * channelGains_[static_cast<size_t>(channel)]));
}

}  // namespace eng
