// DataManager: the first launch, values across a restart, the coin balance at its
// bounds, prop counts, the day marker and the gift table.
#include <gtest/gtest.h>

#include <climits>

#include "engine/base/Clock.h"
#include "engine/notify/NotificationCenter.h"
#include "engine/settings/Settings.h"
#include "game/state/DataManager.h"
#include "tests/support/GameFixture.h"

namespace {

class PlayerDataTest : public GameTest {
protected:
    eng::Settings& store() { return eng::Settings::getInstance(); }
    DataManager* data() { return DataManager::getInstance(); }
};

TEST_F(PlayerDataTest, FirstLaunchHasSoundOnNoCoinsAndOneOfEachProp) {
    EXPECT_TRUE(data()->getIsMusic());
    EXPECT_EQ(data()->getCoinNum(), 0);
    EXPECT_EQ(data()->getKeepDay(), 0);
    for (int id = 1; id <= 4; ++id) EXPECT_EQ(data()->getDaojuNum(id), 1) << "prop " << id;
}

TEST_F(PlayerDataTest, EveryChangeIsStoredAndReadBackAfterARestart) {
    data()->setIsMusic(false);
    data()->setCoinNum(340);
    data()->setCoinNum(-40);
    data()->setDaojuNum(2, 4);
    data()->setDaojuNum(4, -1);
    data()->setKeepDay(200);
    // Written at once: the store holds the new values before any flush or restart.
    EXPECT_FALSE(store().getBool("isMusic", true));
    EXPECT_EQ(store().getInt("coinNum"), 300);
    EXPECT_EQ(store().getInt("daoju_num_2"), 5);
    EXPECT_EQ(store().getInt("daoju_num_4"), 0);
    EXPECT_EQ(store().getInt("keepDay"), 200);

    restart();
    EXPECT_FALSE(data()->getIsMusic());
    EXPECT_EQ(data()->getCoinNum(), 300);
    EXPECT_EQ(data()->getDaojuNum(1), 1);
    EXPECT_EQ(data()->getDaojuNum(2), 5);
    EXPECT_EQ(data()->getDaojuNum(3), 1);
    EXPECT_EQ(data()->getDaojuNum(4), 0);
    EXPECT_EQ(data()->getKeepDay(), 200);
}

TEST_F(PlayerDataTest, CoinBalanceStaysBetweenZeroAndTheIntLimit) {
    struct Case {
        int balance, delta, expected;
    } cases[] = {
        {150, -200, 0},                        // never below 0
        {150, -150, 0},
        {150, 0, 150},                         // rewritten unchanged
        {150, 1200, 1350},
        {INT_MAX - 10, 100, INT_MAX},          // a host reward near the limit saturates
        {INT_MAX, INT_MAX, INT_MAX},
        {100, INT_MIN, 0},                     // a huge negative just empties the balance
        {0, INT_MIN, 0},
    };
    for (const Case& c : cases) {
        store().setInt("coinNum", c.balance);
        restart();
        data()->setCoinNum(c.delta);
        EXPECT_EQ(data()->getCoinNum(), c.expected) << c.balance << " + " << c.delta;
        EXPECT_EQ(store().getInt("coinNum", -1), c.expected) << c.balance << " + " << c.delta;
    }
}

TEST_F(PlayerDataTest, PropCountsHaveNoLowerBoundButDoNotWrap) {
    data()->setDaojuNum(3, -3);
    EXPECT_EQ(data()->getDaojuNum(3), -2);
    EXPECT_EQ(store().getInt("daoju_num_3"), -2);
    data()->setDaojuNum(1, INT_MAX);
    EXPECT_EQ(data()->getDaojuNum(1), INT_MAX);
}

TEST_F(PlayerDataTest, AnUnknownPropIdIsLoggedOnceAndChangesNothing) {
    for (int id : {0, 5, -1}) {
        clearLog();
        data()->setDaojuNum(id, 2);
        EXPECT_EQ(logCount("setDaojuNum: no prop " + std::to_string(id)), 1);
        EXPECT_EQ(logLines().size(), 1u);
        EXPECT_EQ(data()->getDaojuNum(id), 0);
        EXPECT_FALSE(store().has("daoju_num_" + std::to_string(id)));
    }
}

TEST_F(PlayerDataTest, CheckNowDayStoresTheDayOnceADay) {
    const int today = eng::clock::dayOfYear();
    EXPECT_TRUE(data()->checkNowDay());
    EXPECT_EQ(data()->getKeepDay(), today);
    EXPECT_EQ(store().getInt("keepDay"), today);
    EXPECT_FALSE(data()->checkNowDay());
    eng::clock::advance(24 * 3600);
    EXPECT_TRUE(data()->checkNowDay());
    EXPECT_EQ(store().getInt("keepDay"), today + 1);
}

TEST_F(PlayerDataTest, GiftsGrantTheirTableAndRevivePostsForFiveAndNine) {
    struct Case {
        int gift;
        int coins;
        int props[4];     // counts after the grant, from one of each
        bool revive;
    } cases[] = {
        {1, 200, {1, 1, 1, 1}, false},   {2, 666, {1, 1, 1, 1}, false},
        {3, 1200, {1, 1, 1, 1}, false},  {4, 3800, {1, 1, 1, 1}, false},
        {5, 0, {1, 1, 1, 4}, true},      {6, 0, {3, 3, 3, 3}, false},
        {7, 1200, {1, 1, 1, 3}, false},  {8, 3800, {1, 1, 1, 1}, false},
        {9, 0, {1, 1, 1, 1}, true},      {10, 0, {1, 1, 1, 1}, false},
        {0, 0, {1, 1, 1, 1}, false},     {-3, 0, {1, 1, 1, 1}, false},
    };
    int revives = 0;
    int observer = 0;
    eng::NotificationCenter::getInstance().addObserver(&observer, GIFT_REVIVE, [&](eng::Ref*) { ++revives; });
    for (const Case& c : cases) {
        restart();   // the next data() reads these
        store().setInt("coinNum", 0);
        for (int id = 1; id <= 4; ++id) store().setInt("daoju_num_" + std::to_string(id), 1);
        revives = 0;
        data()->grantGift(c.gift);
        EXPECT_EQ(data()->getCoinNum(), c.coins) << "gift " << c.gift;
        EXPECT_EQ(store().getInt("coinNum"), c.coins) << "gift " << c.gift;
        for (int id = 1; id <= 4; ++id) {
            EXPECT_EQ(data()->getDaojuNum(id), c.props[id - 1]) << "gift " << c.gift << ", prop " << id;
        }
        EXPECT_EQ(revives, c.revive ? 1 : 0) << "gift " << c.gift;
    }
}

}  // namespace
