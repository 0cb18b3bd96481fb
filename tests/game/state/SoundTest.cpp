// SoundManager on the recording audio backend: what creation loads, the music
// algorithm for each switch and type sequence, and effects gated by the switch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/settings/Settings.h"
#include "game/state/DataManager.h"
#include "game/state/SoundManager.h"
#include "tests/support/GameFixture.h"

namespace {

using Calls = std::vector<std::string>;

// Checks SoundManager by the calls that reach the recording audio backend. create() builds the
// manager and marks the length of the list, so sinceCreation() returns only what later requests
// and switch changes add. The switch belongs to DataManager, yet changing it there pauses, resumes
// or starts the music, so the tests drive both objects and read one list.
class SoundTest : public GameTest {
protected:
    // The calls made since create() (so without the volumes and preloads).
    Calls sinceCreation() const { return Calls(audio.calls.begin() + static_cast<long>(created_), audio.calls.end()); }
    void create() {
        SoundManager::getInstance();
        created_ = audio.calls.size();
    }

private:
    std::size_t created_ = 0;
};

TEST_F(SoundTest, CreationSetsHalfVolumesThenPreloadsTheTableInOrder) {
    SoundManager::getInstance();
    // The whole list is compared, so an extra, missing or reordered load fails.
    EXPECT_EQ(audio.calls, (Calls{"setMusicVolume 0.5", "setEffectsVolume 0.5", "preloadMusic menu.mp3",
                                  "preloadEffect button.wav", "preloadEffect fruit.wav", "preloadEffect jump_3.wav",
                                  "preloadEffect iceIn.wav", "preloadEffect hit_shikuai.wav",
                                  "preloadEffect die.wav"}));
}

TEST_F(SoundTest, MusicFollowsTheRequestsAndTheSwitch) {
    // Each step: a music type to request (> 0), or 0 for the switch off, -1 for on.
    struct Case {
        const char* what;
        bool startOn;
        std::vector<int> steps;
        Calls expected;
    } cases[] = {
        {"menu music starts once and loops", true, {1, 1}, {"playMusic menu.mp3 loop"}},
        {"off and on pauses and resumes", true, {1, 0, -1}, {"playMusic menu.mp3 loop", "pauseMusic", "resumeMusic"}},
        {"launch with the switch off", false, {1, -1}, {"playMusic menu.mp3 loop"}},
        {"switched on before any request", true, {0, -1}, {"pauseMusic", "playMusic menu.mp3 loop"}},
        {"another type stops the music", true, {1, 3}, {"playMusic menu.mp3 loop", "stopMusic"}},
        {"type 2 after 1 restarts it", true, {1, 2}, {"playMusic menu.mp3 loop", "stopMusic", "playMusic menu.mp3 loop"}},
        {"a first request of type 3 plays nothing", true, {3, 1}, {"stopMusic", "playMusic menu.mp3 loop"}},
        {"a started type 3 only resumes", true, {3, 0, -1}, {"pauseMusic", "resumeMusic"}},
    };
    for (const Case& c : cases) {
        restart();
        // Stored after restart() and before create(), so that the new manager starts with this
        // switch.
        eng::Settings::getInstance().setBool("isMusic", c.startOn);
        audio.calls.clear();
        create();
        // With {1, -1} and the switch off at launch, the request is silent but remembered, so
        // switching on plays from the start instead of resuming. With {1, 2} both types use
        // menu.mp3, and the change of type still stops and restarts it.
        for (int step : c.steps) {
            if (step > 0) {
                SoundManager::getInstance()->playGameBgMusic(step);
            } else {
                DataManager::getInstance()->setIsMusic(step == -1);
            }
        }
        EXPECT_EQ(sinceCreation(), c.expected) << c.what;
    }
}

TEST_F(SoundTest, EffectsPlayOnlyWithTheSwitchOn) {
    create();
    SoundManager* sound = SoundManager::getInstance();
    sound->playBtnClickAudio();
    sound->playEffectMusic("fruit.wav", false);
    sound->stopAllEffectMusic();
    // Records a pauseMusic although no music was requested. After it neither the effects nor
    // stopAllEffectMusic() reach the backend, so stopAllEffects appears once.
    DataManager::getInstance()->setIsMusic(false);
    sound->playBtnClickAudio();
    sound->playEffectMusic("die.wav", false);
    sound->stopAllEffectMusic();
    EXPECT_EQ(sinceCreation(), (Calls{"playEffect button.wav", "playEffect fruit.wav", "stopAllEffects", "pauseMusic"}));
}

}  // namespace
