// The revive offer over a paused run: OK takes gift 5 once however often it is tapped
// before the run closes the offer; close ends the run.
#include <gtest/gtest.h>

#include "engine/notify/NotificationCenter.h"
#include "game/names/Notifications.h"
#include "game/run/NewRecordLayer.h"
#include "tests/support/DialogFixture.h"

namespace {

class ReviveOfferTest : public DialogTest {
protected:
    void TearDown() override {
        eng::NotificationCenter::getInstance().removeAllObservers(this);
        DialogTest::TearDown();
    }
};

TEST_F(ReviveOfferTest, AnsweredOnceByTheFirstButtonReleased) {
    struct Case {
        std::vector<const char*> taps;
        int windmills;        // prop 4 after the taps, from 1
        int revives;
        Names layers;
    };
    const Case cases[] = {
        {{"Button_ok"}, 4, 1, {"GameLayer", "NewRecordLayer"}},   // the run closes it a frame later
        {{"Button_ok", "Button_ok"}, 4, 1, {"GameLayer", "NewRecordLayer"}},
        {{"Button_ok", "Button_close"}, 4, 1, {"GameLayer", "NewRecordLayer"}},
        {{"Button_close"}, 1, 0, {"MainLayer"}},
        {{"Button_close", "Button_ok"}, 1, 0, {"MainLayer"}},
    };
    for (const Case& k : cases) {
        std::string trace;
        for (const char* t : k.taps) trace += std::string(t) + " ";
        SCOPED_TRACE(trace);
        relaunch();
        setWallet(0);
        int revives = 0;
        eng::NotificationCenter::getInstance().addObserver(this, "GIFT_REVIVE", [&](eng::Ref*) { ++revives; });
        pausedRun();
        SceneManager::getInstance()->addDialog(NewRecordLayer::create());
        step();
        for (const char* name : k.taps) {
            if (find(name)) tap(name);
        }
        EXPECT_EQ(props(), (std::vector<int>{1, 1, 1, k.windmills}));
        EXPECT_EQ(eng::Settings::getInstance().getInt("daoju_num_4"), k.windmills);
        EXPECT_EQ(revives, k.revives);
        EXPECT_EQ(layersOnScreen(), k.layers);
    }
}

TEST_F(ReviveOfferTest, ATouchDraggedOffAButtonDoesNothing) {
    pausedRun();
    SceneManager::getInstance()->addDialog(NewRecordLayer::create());
    step();
    for (const char* name : {"Button_ok", "Button_close"}) pressAndDrag(name, {20, 20});
    EXPECT_EQ(props(), (std::vector<int>{1, 1, 1, 1}));
    EXPECT_EQ(layersOnScreen(), (Names{"GameLayer", "NewRecordLayer"}));
}

}  // namespace
