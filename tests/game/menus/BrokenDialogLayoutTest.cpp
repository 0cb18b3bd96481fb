// The dialogs around the run made from a layout that is missing, is not JSON or
// lacks its content panel: one line naming the file, a dialog without widgets, no
// crash; the death dialog still counts down to the result.
#include <gtest/gtest.h>

#include <functional>

#include "game/menus/ShopLayer.h"
#include "game/menus/TianLayer.h"
#include "game/menus/TipLayer.h"
#include "game/run/DeadLayer.h"
#include "game/run/NewRecordLayer.h"
#include "game/run/NewRecordLayer2.h"
#include "tests/support/DialogFixture.h"

namespace {

class BrokenDialogLayoutTest : public DialogTest {};

TEST_F(BrokenDialogLayoutTest, OneLineNamingTheFileAndADialogThatDoesNoHarm) {
    struct Dialog { const char* layout; std::function<BaseLayer*()> make; };
    const Dialog dialogs[] = {
        {"DeadLayer.csb", [] { return DeadLayer::create(); }},
        {"NewRecordLayer.csb", [] { return NewRecordLayer::create(); }},
        {"NewRecordLayer2.csb", [] { return NewRecordLayer2::createLayer(2); }},
        {"TipLayer.csb", [] { return TipLayer::createLayer(1, 0); }},
        {"TianLayer.csb", [] { return TianLayer::create(); }},
        {"ShopLayer.csb", [] { return ShopLayer::createLayer(2); }},
    };
    const char* contents[] = {nullptr, "{ not json", R"({"root": {"kind": "Node", "name": "Node_root"}})"};
    for (const Dialog& d : dialogs) {
        for (const char* content : contents) {
            SCOPED_TRACE(std::string(d.layout) + ": " + (content ? content : "missing"));
            relaunch();
            std::map<std::string, std::string> files;
            if (content) files["ui/" + std::string(d.layout)] = content;
            useAssetFiles(files);
            clearLog();
            pausedRun();   // the pre-run shop may have read its layout already
            BaseLayer* dialog = d.make();
            ASSERT_NE(dialog, nullptr);
            SceneManager::getInstance()->addDialog(dialog);
            step(2);
            // Said once, however often the layout is asked for: a second dialog adds nothing.
            SceneManager::getInstance()->addDialog(d.make());
            step(2);
            EXPECT_EQ(logCount(d.layout), 1) << ::testing::PrintToString(logLines());
        }
    }
}

TEST_F(BrokenDialogLayoutTest, TheDeathDialogWithoutItsLayoutStillEndsInTheResult) {
    useAssetFiles({{"ui/DeadLayer.csb", "{ not json"}});
    pausedRun();
    SceneManager::getInstance()->addDialog(DeadLayer::create());
    EXPECT_LE(stepUntil([] { return find("NewRecordLayer2") != nullptr; }, 181), 181);
    EXPECT_EQ(layersOnScreen(), (Names{"GameLayer", "NewRecordLayer2"}));
}

// Without its layout the pre-run shop has no start button: it must not hold the run
// behind it for good.
TEST_F(BrokenDialogLayoutTest, TheShopWithoutItsLayoutStepsAsideAndTheRunGoesOn) {
    for (const char* content : {"{ not json", R"({"root": {"kind": "Node", "name": "Node_root"}})"}) {
        SCOPED_TRACE(content);
        relaunch();
        useAssetFiles({{"ui/ShopLayer.csb", content}});
        setSwitches(1, 1);
        startRootScene();
        auto* run = CountingGameLayer::create();
        SceneManager::getInstance()->addLayer(run);   // the run waits behind the pre-run shop
        step(3);
        EXPECT_EQ(find("ShopLayer"), nullptr);
        EXPECT_FALSE(run->isPaused());
    }
}

}  // namespace
