// DataManager: the first launch, values across a restart, the coin balance and the
// prop counts at their bounds, the shop's trade (one store change, also when the
// process is killed in the middle of it), a store that can't be written, the day
// marker and the gift table.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/base/Clock.h"
#include "engine/notify/NotificationCenter.h"
#include "engine/settings/Settings.h"
#include "game/names/Notifications.h"
#include "game/state/DataManager.h"
#include "tests/support/GameFixture.h"

namespace {

class PlayerDataTest : public GameTest {
protected:
    eng::Settings& store() { return eng::Settings::getInstance(); }
    DataManager* data() { return DataManager::getInstance(); }
    std::vector<int> props() {
        return {data()->getDaojuNum(1), data()->getDaojuNum(2), data()->getDaojuNum(3), data()->getDaojuNum(4)};
    }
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

TEST_F(PlayerDataTest, PropCountsStayBetweenZeroAndTheIntLimit) {
    struct Case {
        int count, delta, expected;
        int lines;   // a use of props that are not there is logged
    } cases[] = {
        {3, -1, 2, 0},
        {1, -1, 0, 0},
        {0, -1, 0, 1},                  // a use at 0 takes nothing away
        {1, -3, 0, 1},
        {2, INT_MIN, 0, 1},
        {5, INT_MAX, INT_MAX, 0},       // grants saturate
    };
    for (const Case& c : cases) {
        store().setInt("daoju_num_3", c.count);
        restart();
        clearLog();
        data()->setDaojuNum(3, c.delta);
        EXPECT_EQ(data()->getDaojuNum(3), c.expected) << c.count << " + " << c.delta;
        EXPECT_EQ(store().getInt("daoju_num_3", -1), c.expected) << c.count << " + " << c.delta;
        EXPECT_EQ(logLines().size(), static_cast<size_t>(c.lines)) << c.count << " + " << c.delta;
    }
}

TEST_F(PlayerDataTest, ANegativeStoredCountIsReadAsZeroWithOneLine) {
    store().setInt("coinNum", -50);
    store().setInt("daoju_num_2", -3);
    restart();
    clearLog();
    EXPECT_EQ(data()->getCoinNum(), 0);
    EXPECT_EQ(data()->getDaojuNum(2), 0);
    EXPECT_EQ(data()->getDaojuNum(1), 1);
    EXPECT_EQ(logLines().size(), 2u);
    EXPECT_EQ(logCount("\"daoju_num_2\" is stored as -3; it counts as 0"), 1);
    data()->grantGift(6);   // no debt to pay off first
    EXPECT_EQ(data()->getDaojuNum(2), 2);
}

TEST_F(PlayerDataTest, ATradeSpendsTheCoinsAndAddsThePropOrChangesNothing) {
    struct Case {
        int coins, id, cost, count;
        bool done;
        int coinsAfter, countAfter;
    } cases[] = {
        {200, 2, 200, 1, true, 0, 2},
        {1000, 4, 200, 7, true, 800, 8},
        {199, 2, 200, 1, false, 199, 1},
        {0, 1, 200, 0, false, 0, 0},
        {500, 3, 200, INT_MAX, false, 500, INT_MAX},   // a count that can't grow keeps the coins
        {500, 5, 200, 1, false, 500, 1},               // no prop 5 (prop 1 shown unchanged)
        {500, 1, -200, 1, false, 500, 1},              // a trade never pays
    };
    for (const Case& c : cases) {
        const int shown = c.id >= 1 && c.id <= 4 ? c.id : 1;
        store().setInt("coinNum", c.coins);
        store().setInt("daoju_num_" + std::to_string(shown), c.count);
        restart();
        EXPECT_EQ(data()->exchangeDaoju(c.id, c.cost), c.done) << c.coins << " coins, prop " << c.id;
        EXPECT_EQ(data()->getCoinNum(), c.coinsAfter);
        EXPECT_EQ(data()->getDaojuNum(shown), c.countAfter);
        EXPECT_EQ(store().getInt("coinNum", -1), c.coinsAfter);
        EXPECT_EQ(store().getInt("daoju_num_" + std::to_string(shown), -1), c.countAfter);
    }
}

// A full disk: the game plays on the values in memory (one line), and the first write
// that reaches the file again takes the trade's coins and prop along with it.
TEST_F(PlayerDataTest, AFullDiskKeepsTheGamePlayableAndTheNextWriteTheBalanceRight) {
    store().setInt("coinNum", 1000);
    restart();
    ASSERT_TRUE(store().flush());   // an empty log: any write has to grow a file
    clearLog();
    {
        FullDisk full;
        EXPECT_TRUE(data()->exchangeDaoju(2, 200));
        data()->setCoinNum(2);       // a fruit, still on a full disk
        data()->setDaojuNum(4, -1);  // a windmill used
    }
    EXPECT_EQ(logLines().size(), 1u);
    EXPECT_EQ(data()->getCoinNum(), 802);
    EXPECT_EQ(props(), (std::vector<int>{1, 2, 1, 0}));

    data()->setCoinNum(2);           // room again
    eng::Settings file;              // what a kill now would leave
    ASSERT_TRUE(file.open(storePath()));
    EXPECT_EQ(file.getInt("coinNum"), 804);
    EXPECT_EQ(file.getInt("daoju_num_2"), 2);
    EXPECT_EQ(file.getInt("daoju_num_4"), 0);
    ASSERT_EQ(logLines().size(), 2u);
    EXPECT_NE(logLines()[1].find("can be written again"), std::string::npos) << logLines()[1];
}

// A player who trades while the phone kills the game: whenever the kill lands, the
// file holds coins and props that add up (200 coins per prop), and every trade the
// writer saw finish is there.
TEST_F(PlayerDataTest, ATradeKilledAtAnyPointLeavesCoinsAndPropsAddingUp) {
    constexpr int kCost = 200;
    const std::string path = storePath();
    const long long total = 200LL * 1000000 + kCost * 4;   // the coins and the four props, in coins
    store().setInt("coinNum", 200 * 1000000);
    eng::Settings::getInstance().close();   // the children open their own

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    long long tradesOnFile = 0;
    for (int round = 0; round < 30; ++round) {
        int ack[2];
        ASSERT_EQ(::pipe(ack), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ack[0]);
            eng::Settings::getInstance().open(path);
            DataManager::resetInstanceForTests();
            DataManager* writer = DataManager::getInstance();
            for (int i = 0;; ++i) {
                if (!writer->exchangeDaoju(i % 4 + 1, kCost)) ::_exit(2);
                if (::write(ack[1], &i, sizeof i) != sizeof i) ::_exit(3);
            }
        }
        ::close(ack[1]);
        const int wanted = std::uniform_int_distribution<int>(1, 300)(random);
        int acked = 0, i = 0;
        while (acked < wanted && ::read(ack[0], &i, sizeof i) == sizeof i) ++acked;
        ::usleep(std::uniform_int_distribution<unsigned>(0, 150)(random));   // into the middle of a trade
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        while (::read(ack[0], &i, sizeof i) == sizeof i) ++acked;
        ::close(ack[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself, status " << status;

        eng::Settings reader;
        ASSERT_TRUE(reader.open(path));
        long long coins = reader.getInt("coinNum", -1), props = 0;
        for (int id = 1; id <= 4; ++id) props += reader.getInt("daoju_num_" + std::to_string(id), -1);
        ASSERT_EQ(coins + kCost * props, total) << "round " << round << ": " << coins << " coins, " << props
                                                << " props";
        const long long trades = props - 4;
        ASSERT_GE(trades, tradesOnFile + acked) << "round " << round << ": an acknowledged trade is missing";
        ASSERT_LE(trades, tradesOnFile + acked + 1) << "round " << round;
        tradesOnFile = trades;
    }
    eng::Settings::getInstance().open(path);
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
        // A gift reaches the file whole or not at all: at most one transaction.
        int commits = 0;
        eng::Settings::getInstance().setWriteObserver(
            [&](bool committed, const std::vector<eng::Settings::Written>&) { commits += committed; });
        data()->grantGift(c.gift);
        eng::Settings::getInstance().setWriteObserver(nullptr);
        EXPECT_LE(commits, 1) << "gift " << c.gift;
        EXPECT_EQ(data()->getCoinNum(), c.coins) << "gift " << c.gift;
        EXPECT_EQ(store().getInt("coinNum"), c.coins) << "gift " << c.gift;
        for (int id = 1; id <= 4; ++id) {
            EXPECT_EQ(data()->getDaojuNum(id), c.props[id - 1]) << "gift " << c.gift << ", prop " << id;
        }
        EXPECT_EQ(revives, c.revive ? 1 : 0) << "gift " << c.gift;
    }
}

}  // namespace
