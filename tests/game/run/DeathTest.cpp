// A death on the run's side: the best score settled before any offer, the way back by
// the switches and the day's count, the revive one frame after its notification with
// the windmill running, and one revive per death however the host answers.
#include <gtest/gtest.h>

#include "engine/settings/Settings.h"
#include "game/run/NewRecordLayer2.h"
#include "game/state/HostCallbacks.h"
#include "tests/game/run/RunFixture.h"

namespace {

class DeathTest : public RunTest {
protected:
    void SetUp() override {
        RunTest::SetUp();
        // A block right on the cat once chunk A is lowered to 0.
        useLevels({"<map><o id='7' name='b' type='9' x='120' y='1590'/></map>"});
    }
    // A run at `score` whose cat meets the block in the next frame (kept alive for the
    // test, also when the death takes it off the screen).
    TestRun* dieAt(int score, int hostSwitch = 2, int selfSwitch = 1, int combo = 0) {
        TestRun* run = startRun(hostSwitch, selfSwitch);
        kept = run;
        if (find("ShopLayer")) {   // the pre-run shop lets the run go
            SceneManager::getInstance()->removeLayerByName("ShopLayer");
            SceneManager::getInstance()->recoveryGame();
        }
        for (int i = 0; i < combo; ++i) run->addComboNum();
        run->distance = static_cast<int>(score / 0.006) + 1;
        run->chunkA->setPositionY(0);
        step();
        EXPECT_TRUE(run->isDead() || run->isOver());
        return run;
    }
    eng::RefPtr<TestRun> kept;
};

TEST_F(DeathTest, TheBestScoreIsSettledBeforeAnyOffer) {
    eng::Settings::getInstance().setInt("MAX_HIGH", 100);
    dieAt(80);
    EXPECT_EQ(GameManager::getInstance()->lastHigh, 80);
    EXPECT_EQ(GameManager::getInstance()->getMaxHigh(), 100);
    EXPECT_FALSE(GameManager::getInstance()->newRecordFlag);

    dieAt(120);
    EXPECT_EQ(GameManager::getInstance()->getMaxHigh(), 120);
    EXPECT_TRUE(GameManager::getInstance()->newRecordFlag);
    EXPECT_EQ(layersOnScreen(), (Names{"GameLayer", "DeadLayer"}));

    dieAt(120);   // equal to the best: no new best
    EXPECT_FALSE(GameManager::getInstance()->newRecordFlag) << "cleared when the last run left";
}

TEST_F(DeathTest, TheWayBackFollowsTheSwitchesAndTheDaysCount) {
    const struct {
        int hostSwitch, selfSwitch, offersBefore;
        Names layers;
        int offersAfter;
    } cases[] = {
        {0, 1, 0, {"GameLayer", "NewRecordLayer"}, 1},
        {0, 0, 4, {"GameLayer", "NewRecordLayer"}, 5},
        {0, 1, 5, {"MainLayer", "NoticeLayer"}, 5},   // the sixth death of the day: the main menu
        {1, 1, 0, {"GameLayer", "DeadLayer"}, 0},
        {2, 1, 0, {"GameLayer", "DeadLayer"}, 0},
        {1, 0, 0, {"GameLayer", "GiftLayer"}, 0},
        {2, 3, 0, {"GameLayer", "GiftLayer"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.hostSwitch) + "/" + std::to_string(c.selfSwitch) + " after " +
                     std::to_string(c.offersBefore));
        eng::Settings::getInstance().setInt("revive_count", c.offersBefore);
        dieAt(10, c.hostSwitch, c.selfSwitch);
        EXPECT_EQ(layersOnScreen(), c.layers);
        EXPECT_EQ(eng::Settings::getInstance().getInt("revive_count", 0), c.offersAfter);
    }
}

TEST_F(DeathTest, ARevivePutsTheCatBackOneFrameLaterWithTheWindmill) {
    TestRun* run = dieAt(30, 2, 1, 3);
    EXPECT_EQ(run->getComboCount(), 0) << "reset at the death";
    const int distance = run->getDistance();
    SceneManager::getInstance()->addDialog(CountingLayer::create("TipLayer"));   // ad panel 2's tip
    HostCallbacks::revive();
    EXPECT_TRUE(run->isDead());
    step();
    EXPECT_FALSE(run->isDead());
    EXPECT_FALSE(run->isPaused());
    EXPECT_TRUE(run->isPropActive(4));
    EXPECT_EQ(layersOnScreen(), Names{"GameLayer"});
    step();   // the block that killed is smashed by the windmill
    EXPECT_TRUE(SpriteManager::getInstance()->getActive().empty());
    EXPECT_GE(run->getDistance(), distance);
    EXPECT_FALSE(run->isDead());
}

TEST_F(DeathTest, TheInstantReviveAndTheOffersGiftReviveAsWell) {
    const struct {
        int hostSwitch, selfSwitch, gift;
        int windmillsGained;
    } cases[] = {{2, 1, 9, 0}, {0, 0, 5, 3}, {1, 0, 5, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gift);
        TestRun* run = dieAt(10, c.hostSwitch, c.selfSwitch);
        const int windmills = DataManager::getInstance()->getDaojuNum(4);
        DataManager::getInstance()->grantGift(c.gift);
        step(14);   // the gift dialog's shrink, if one is open
        EXPECT_FALSE(run->isDead());
        EXPECT_TRUE(run->isPropActive(4));
        EXPECT_EQ(layersOnScreen(), Names{"GameLayer"});
        EXPECT_EQ(DataManager::getInstance()->getDaojuNum(4) - windmills, c.windmillsGained);
    }
}

TEST_F(DeathTest, OneRevivePerDeathWhateverTheHostAnswers) {
    // Twice in one frame, and "revive" with "callCloseAd2" together: one revive.
    TestRun* run = dieAt(10);
    SceneManager::getInstance()->addDialog(CountingLayer::create("TipLayer"));
    HostCallbacks::revive();
    HostCallbacks::revive();
    HostCallbacks::callCloseAd2();
    step(2);
    EXPECT_FALSE(run->isDead());
    EXPECT_EQ(layersOnScreen(), Names{"GameLayer"}) << "no result dialog after the revive";
    int windmillSlots = 0;
    for (const auto& slot : run->getPropSlots()) windmillSlots += slot->getPropId() == 4;
    EXPECT_EQ(windmillSlots, 1);

    // While the cat is alive (here under its free windmill) nothing happens.
    step(400);
    ASSERT_FALSE(run->isPropActive(4));
    HostCallbacks::revive();
    DataManager::getInstance()->grantGift(9);
    HostCallbacks::callCloseAd2();
    step(2);
    EXPECT_FALSE(run->isPropActive(4));
    EXPECT_EQ(layersOnScreen(), Names{"GameLayer"});

    // With the result dialog over the paused run, nothing brings it back.
    run = dieAt(10);
    SceneManager::getInstance()->removeLayerByName("DeadLayer");
    SceneManager::getInstance()->addDialog(NewRecordLayer2::createLayer(1));
    HostCallbacks::revive();
    DataManager::getInstance()->grantGift(9);
    step(2);
    EXPECT_TRUE(run->isDead());
    EXPECT_TRUE(run->isPaused());

    // On the main menu the notifications find no run.
    SceneManager::getInstance()->addLayer(MainLayer::createLayer());
    HostCallbacks::revive();
    HostCallbacks::callCloseAd2();
    step(2);
    EXPECT_EQ(layersOnScreen(), Names{"MainLayer"});
}

TEST_F(DeathTest, NothingButARevivePutsADeadCatBackIntoTheRun) {
    // The tian pop-up comes 10 s into a run with the host switch at 0; a death just
    // before it must not be resumed by the pop-up's close (or by anything else).
    TestRun* run = dieAt(10, 0, 0);
    SceneManager::getInstance()->recoveryGame();
    EXPECT_TRUE(run->isPaused());
    run->popTian(0);
    EXPECT_EQ(layersOnScreen(), (Names{"GameLayer", "NewRecordLayer"}));
    DataManager::getInstance()->grantGift(5);   // the offer's OK
    step();
    EXPECT_FALSE(run->isPaused());
}

TEST_F(DeathTest, AdPanelTwoClosingEndsTheRunInTheResultDialog) {
    // Only while the death dialog waits on ad panel 2 (its tip of kind 3 open).
    dieAt(10);
    HostCallbacks::callCloseAd2();
    step(2);
    EXPECT_EQ(layersOnScreen(), (Names{"GameLayer", "DeadLayer"})) << "no ad panel 2 was asked for";

    SceneManager::getInstance()->addDialog(CountingLayer::create("TipLayer"));
    HostCallbacks::callCloseAd2();
    EXPECT_EQ(host.count("closeAd_2"), 2);
    step();
    EXPECT_EQ(layersOnScreen(), Names{"NewRecordLayer2"});
    EXPECT_EQ(logCount("gameover false"), 1);
}

}  // namespace
