// The null backend, the tests' recording one, and the SDL_mixer backend on SDL's dummy audio driver.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/base/Log.h"
#include "engine/files/FileUtils.h"
#include "engine/platform/sdl/SdlAudio.h"
#include "tests/support/RecordingAudio.h"
#include "tests/support/TestFiles.h"

namespace fs = std::filesystem;

namespace {

// The test backend's record; it answers as the null backend does.
TEST(RecordingAudio, RecordsEveryCallAndTracksTheMusic) {
    RecordingAudio rec;
    eng::Audio& audio = rec;
    audio.preloadMusic("menu.mp3");
    audio.preloadEffect("fruit.wav");
    audio.setMusicVolume(0.5f);
    audio.setEffectsVolume(2.0f);
    EXPECT_FALSE(audio.isMusicPlaying());
    audio.playMusic("menu.mp3", true);
    EXPECT_TRUE(audio.isMusicPlaying());
    audio.pauseMusic();
    EXPECT_FALSE(audio.isMusicPlaying());
    audio.resumeMusic();
    EXPECT_TRUE(audio.isMusicPlaying());
    unsigned a = audio.playEffect("fruit.wav");
    unsigned b = audio.playEffect("die.wav", true, 1.5f, -0.25f, 0.5f);
    audio.stopEffect(b);
    audio.stopAllEffects();
    audio.stopMusic();
    EXPECT_FALSE(audio.isMusicPlaying());
    audio.resumeMusic();
    EXPECT_FALSE(audio.isMusicPlaying()) << "a stopped music does not resume";
    audio.playMusic("menu.mp3", false);
    audio.stopMusic(true);

    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
    EXPECT_EQ(audio.getEffectsVolume(), 1.0f);
    EXPECT_EQ(rec.calls, (std::vector<std::string>{
                             "preloadMusic menu.mp3", "preloadEffect fruit.wav", "setMusicVolume 0.5",
                             "setEffectsVolume 1", "playMusic menu.mp3 loop", "pauseMusic", "resumeMusic",
                             "playEffect fruit.wav", "playEffect die.wav loop pitch=1.5 pan=-0.25 gain=0.5",
                             "stopEffect " + std::to_string(b), "stopAllEffects", "stopMusic", "resumeMusic",
                             "playMusic menu.mp3 once", "stopMusic release"}));
}

// Headless runs play on the null backend for hours: it answers like a device and
// holds no record of what it was asked (it has no list to grow).
TEST(NullAudio, IsTheBackendUntilAnotherIsSetAndAnswersLikeADevice) {
    eng::Audio& fallback = eng::Audio::getInstance();
    ASSERT_NE(dynamic_cast<eng::NullAudio*>(&fallback), nullptr);
    EXPECT_EQ(dynamic_cast<RecordingAudio*>(&fallback), nullptr) << "the default backend must not record";
    fallback.setMusicVolume(-3.0f);
    EXPECT_EQ(fallback.getMusicVolume(), 0.0f);
    fallback.setMusicVolume(1.0f);
    fallback.playMusic("menu.mp3", true);
    fallback.pauseMusic();
    EXPECT_FALSE(fallback.isMusicPlaying());
    fallback.resumeMusic();
    EXPECT_TRUE(fallback.isMusicPlaying());
    fallback.stopMusic();
    EXPECT_FALSE(fallback.isMusicPlaying());
    EXPECT_NE(fallback.playEffect("fruit.wav"), fallback.playEffect("fruit.wav"));

    RecordingAudio mine;
    eng::Audio::setBackend(&mine);
    eng::Audio::getInstance().playEffect("button.wav");
    eng::Audio::setBackend(nullptr);
    EXPECT_EQ(&eng::Audio::getInstance(), &fallback);
    EXPECT_EQ(mine.calls, (std::vector<std::string>{"playEffect button.wav"}));
    {
        RecordingAudio gone;   // destroyed while it is the backend
        eng::Audio::setBackend(&gone);
    }
    EXPECT_EQ(&eng::Audio::getInstance(), &fallback);
}

// 0.2 s of a 440 Hz tone, 16-bit mono at 22050 Hz.
void writeWav(const fs::path& p) {
    const std::uint32_t rate = 22050, samples = rate / 5;
    std::vector<std::int16_t> pcm(samples);
    for (std::uint32_t i = 0; i < samples; ++i)
        pcm[i] = static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * 440 * i / rate));
    auto u32 = [](std::ofstream& o, std::uint32_t v) { o.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](std::ofstream& o, std::uint16_t v) { o.write(reinterpret_cast<const char*>(&v), 2); };
    std::ofstream o(p, std::ios::binary);
    const std::uint32_t data = samples * 2;
    o.write("RIFF", 4);
    u32(o, 36 + data);
    o.write("WAVEfmt ", 8);
    u32(o, 16);
    u16(o, 1);         // PCM
    u16(o, 1);         // mono
    u32(o, rate);
    u32(o, rate * 2);  // bytes per second
    u16(o, 2);         // bytes per frame
    u16(o, 16);        // bits per sample
    o.write("data", 4);
    u32(o, data);
    o.write(reinterpret_cast<const char*>(pcm.data()), data);
}

class SdlAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path root = assets_.path();
        fs::create_directories(root / "music");
        writeWav(root / "music/tone.wav");
        eng::FileUtils::getInstance().setSearchPaths({"music"});
        eng::setLogSink([this](eng::LogLevel, const std::string& tag, const std::string& msg) {
            lines_.push_back(tag + ": " + msg);
        });
    }
    void TearDown() override {
        eng::setLogSink(nullptr);
        SDL_Quit();
    }
    static void useDriver(const char* name) {
        // The override beats an SDL_AUDIODRIVER set in the environment.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, name, SDL_HINT_OVERRIDE);
    }

    TempAssetRoot assets_{"audio"};
    std::vector<std::string> lines_;
};

TEST_F(SdlAudioTest, PlaysOnTheDummyDriver) {
    useDriver("dummy");
    eng::SdlAudio audio;
    ASSERT_TRUE(audio.open()) << (lines_.empty() ? "" : lines_[0]);
    audio.setEffectsVolume(0.5f);
    audio.preloadEffect("tone.wav");
    unsigned centre = audio.playEffect("tone.wav");
    unsigned panned = audio.playEffect("tone.wav", false, 1.5f, -0.7f, 0.25f);  // pitch ignored
    unsigned looped = audio.playEffect("tone.wav", true, 1.0f, 1.0f, 1.0f);
    EXPECT_NE(centre, 0u);
    EXPECT_NE(panned, centre);
    EXPECT_NE(looped, panned);
    audio.stopEffect(looped);
    audio.stopEffect(12345);  // unknown id: nothing happens

    audio.setMusicVolume(0.5f);
    audio.playMusic("tone.wav", true);
    EXPECT_TRUE(audio.isMusicPlaying());
    audio.pauseMusic();
    EXPECT_FALSE(audio.isMusicPlaying());
    audio.resumeMusic();
    EXPECT_TRUE(audio.isMusicPlaying());
    SDL_Delay(50);  // let the mixer thread run over the sounds
    audio.stopMusic(true);
    EXPECT_FALSE(audio.isMusicPlaying());
    audio.stopAllEffects();
    EXPECT_TRUE(lines_.empty()) << lines_[0];

    // A missing file: one line however often it is asked for, and nothing plays.
    EXPECT_EQ(audio.playEffect("missing.wav"), 0u);
    EXPECT_EQ(audio.playEffect("missing.wav"), 0u);
    audio.playMusic("missing.mp3", true);
    EXPECT_FALSE(audio.isMusicPlaying());
    EXPECT_EQ(lines_.size(), 2u);
    audio.close();
    EXPECT_FALSE(audio.isOpen());
}

// What the process writes on stderr (fd 2) while `fn` runs: the libraries' own lines.
template <class Fn>
std::string stderrDuring(Fn fn) {
    std::fflush(stderr);
    char name[] = "/tmp/purr-stderr-XXXXXX";
    const int capture = ::mkstemp(name);
    const int saved = ::dup(2);
    ::dup2(capture, 2);
    fn();
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    std::ifstream in(name, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ::close(capture);
    ::unlink(name);
    return text;
}

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A damaged sound is told once by its name, as a warning, and plays nothing; the
// decoders underneath (libmpg123 writes "Note: Illegal Audio-MPEG-Header ...") say
// nothing of their own.
TEST_F(SdlAudioTest, ADamagedSoundIsToldByNameAndPlaysNothing) {
    useDriver("dummy");
    eng::SdlAudio audio;
    ASSERT_TRUE(audio.open()) << (lines_.empty() ? "" : lines_[0]);
    const std::string mp3 = readAll(std::string(PURR_TEST_ASSETS) + "/music/menu.mp3");
    ASSERT_GT(mp3.size(), 100000u);
    const std::string wav = readAll(assets_.path() + "/music/tone.wav");
    std::string noise;
    for (int n = 0; n < 20000; ++n) noise += static_cast<char>((n * 7919 + 13) & 0xff);
    const struct {
        const char* file;
        std::string content;
        const char* says;   // "" for a sound one
    } kCases[] = {
        {"whole.mp3", mp3, ""},
        {"whole.wav", wav, ""},
        {"cut.mp3", mp3.substr(0, 3000), "can't be decoded (cut short: 4 of its 1471 frames)"},
        {"holed.mp3", mp3.substr(0, 2000) + noise, "can't be decoded (damaged after frame "},
        {"text.mp3", "not a sound at all", "can't be decoded (no MP3 audio in it)"},
        {"cut.wav", wav.substr(0, 100), "can't be decoded ("},
        {"text.wav", "not a sound at all", "can't be decoded ("},
    };
    for (const auto& c : kCases) {
        assets_.write("music/" + std::string(c.file), c.content);
        lines_.clear();
        const bool music = std::string(c.file).find(".mp3") != std::string::npos;
        const std::string libraries = stderrDuring([&] {
            if (music) {
                audio.playMusic(c.file, false);
                EXPECT_EQ(audio.isMusicPlaying(), !*c.says) << c.file;
                audio.stopMusic();
            } else {
                EXPECT_EQ(audio.playEffect(c.file) != 0, !*c.says) << c.file;
                audio.stopAllEffects();
            }
            audio.playEffect(c.file);   // asked again: told once
        });
        EXPECT_EQ(libraries, "") << c.file;
        if (!*c.says) {
            EXPECT_TRUE(lines_.empty()) << c.file << ": " << lines_.front();
            continue;
        }
        ASSERT_EQ(lines_.size(), 1u) << c.file;
        EXPECT_NE(lines_[0].find(std::string("\"") + c.file + "\" " + c.says), std::string::npos) << lines_[0];
    }
}

// Without a sound card ALSA writes eight lines of its own; the game's one line is all
// that is left.
TEST_F(SdlAudioTest, ALSAsOwnLinesAreSilenced) {
    useDriver("alsa");
    eng::SdlAudio audio;
    bool opened = false;
    const std::string libraries = stderrDuring([&] { opened = audio.open(); });
    EXPECT_EQ(libraries.find("ALSA lib"), std::string::npos) << libraries;
    EXPECT_EQ(lines_.size(), opened ? 0u : 1u);
    if (!opened) {
        EXPECT_NE(lines_[0].find("no audio device"), std::string::npos) << lines_[0];
    }
}

TEST_F(SdlAudioTest, ReportsFalseWithoutADriver) {
    useDriver("no-such-driver");
    eng::SdlAudio audio;
    EXPECT_FALSE(audio.open());
    ASSERT_EQ(lines_.size(), 1u);
    EXPECT_NE(lines_[0].find("no audio device"), std::string::npos) << lines_[0];
    // Calls on a backend that did not open are harmless.
    EXPECT_EQ(audio.playEffect("tone.wav"), 0u);
    audio.playMusic("tone.wav", true);
    EXPECT_FALSE(audio.isMusicPlaying());
    EXPECT_EQ(lines_.size(), 1u);
}

}  // namespace
