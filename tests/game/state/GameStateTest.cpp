// GameManager: the daily reset across simulated days and restarts, the best score's
// flush, the switches before the host answers, and the ad calls to the host.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/base/Clock.h"
#include "engine/settings/Settings.h"
#include "game/state/DataManager.h"
#include "game/state/GameManager.h"
#include "tests/support/GameFixture.h"
#include "tests/support/TestFiles.h"

namespace {

class GameStateTest : public GameTest {
protected:
    eng::Settings& store() { return eng::Settings::getInstance(); }
    // What the last day's play left behind.
    void playADay() {
        store().setInt("revive_count", 3);
        store().setInt("tian_count", 2);
        store().setInt("online_count", 7);
        store().setBool("is_show_song", true);
    }
    bool countersKept() {
        return store().getInt("revive_count") == 3 && store().getInt("tian_count") == 2 &&
               store().getInt("online_count") == 7 && store().getBool("is_show_song");
    }
    bool countersReset() {
        return store().getInt("revive_count", -1) == 0 && store().getInt("tian_count", -1) == 0 &&
               store().getInt("online_count", -1) == 0 && !store().getBool("is_show_song", true);
    }
    std::uintmax_t walSize() { return std::filesystem::file_size(storePath() + "-wal"); }
};

TEST_F(GameStateTest, FirstStartOnFirstJanuaryWritesNoReset) {
    eng::clock::setFixed(localTime(2025, 1, 1));
    GameManager* game = GameManager::getInstance();
    EXPECT_EQ(game->loginDay, 0);
    EXPECT_FALSE(store().has("login_day"));   // the default 0 is today
    EXPECT_FALSE(store().has("revive_count"));
}

TEST_F(GameStateTest, CountersResetOnTheFirstStartOfEachNewDayOnly) {
    eng::clock::setFixed(localTime(2025, 3, 10, 9));      // day 68
    EXPECT_EQ(GameManager::getInstance()->loginDay, 68);
    EXPECT_EQ(store().getInt("login_day"), 68);
    EXPECT_TRUE(countersReset());
    playADay();

    eng::clock::setFixed(localTime(2025, 3, 10, 23));     // a second start the same day
    restart();
    GameManager::getInstance();
    EXPECT_TRUE(countersKept());

    eng::clock::setFixed(localTime(2025, 3, 11, 0));      // still running past midnight
    EXPECT_TRUE(countersKept());
    restart();                                            // started again the next day
    EXPECT_EQ(GameManager::getInstance()->loginDay, 69);
    EXPECT_EQ(store().getInt("login_day"), 69);
    EXPECT_TRUE(countersReset());

    playADay();
    eng::clock::setFixed(localTime(2026, 3, 11));         // a year later, same day of the year
    restart();
    GameManager::getInstance();
    EXPECT_TRUE(countersKept());
}

TEST_F(GameStateTest, TheResetIsOneFlushedTransactionAndLeavesThePlayersDataAlone) {
    DataManager::getInstance()->setCoinNum(500);
    ASSERT_GT(walSize(), 0u);   // sets are committed to the log, not yet checkpointed
    eng::clock::setFixed(localTime(2025, 3, 12));
    // A kill inside the reset must not leave the new day marked with the old counters.
    std::vector<std::vector<eng::Settings::Written>> commits;
    store().setWriteObserver([&](bool committed, const std::vector<eng::Settings::Written>& values) {
        if (committed) commits.push_back(values);
    });
    GameManager::getInstance();
    store().setWriteObserver(nullptr);
    ASSERT_EQ(commits.size(), 1u);
    EXPECT_EQ(commits[0].size(), 5u);
    // The flush made it durable: the file holds it even without its log.
    ASSERT_TRUE(store().waitForFlush());
    EXPECT_EQ(inStoreFileAlone(storePath(), "login_day"), eng::clock::dayOfYear());
    EXPECT_EQ(store().getInt("coinNum"), 500);
}

TEST_F(GameStateTest, SwitchesStartAsIfTheHostNeverAnswered) {
    GameManager* game = GameManager::getInstance();
    EXPECT_EQ(game->hostSwitch, 1);
    EXPECT_EQ(game->selfSwitch, 0);
    EXPECT_TRUE(game->allowInstl);
    EXPECT_FALSE(game->newRecordFlag);
    EXPECT_EQ(game->rewardNum, 0);
    EXPECT_EQ(game->closeAd1Flag, 0);
    EXPECT_EQ(game->lastHigh, 0);
}

TEST_F(GameStateTest, BestScoreIsFlushedAndSurvivesARestart) {
    GameManager* game = GameManager::getInstance();
    EXPECT_EQ(game->getMaxHigh(), 0);
    DataManager::getInstance()->setCoinNum(1);
    ASSERT_GT(walSize(), 0u);
    game->setMaxHigh(412);
    ASSERT_TRUE(store().waitForFlush());
    EXPECT_EQ(inStoreFileAlone(storePath(), "MAX_HIGH"), 412);
    restart();
    EXPECT_EQ(GameManager::getInstance()->getMaxHigh(), 412);
}

TEST_F(GameStateTest, AdsAreAskedOfTheHost) {
    GameManager* game = GameManager::getInstance();
    game->showBanner();
    game->showInstl();
    game->hideBanner();
    EXPECT_EQ(host.calls, (std::vector<std::string>{"showBanner", "showInstl 1", "hideBanner"}));
}

}  // namespace
