// The loading scene: its bar fills with frame time and it hands over to the root
// scene on the first frame that reaches 4.0 s.
#include <gtest/gtest.h>

#include "engine/scene/Director.h"
#include "engine/ui/LoadingBar.h"
#include "game/app/LoadScene.h"
#include "tests/support/AppFixture.h"

// Drives the loading layer through the real director, with plain steps of 1/60 s or one oversized
// step, and watches two things: the bar's percentage and whether MainScene::g_mainScene is set.
// Each test starts from startLoading, whose null result must be checked before the layer is used.
class LoadSceneTest : public AppTest {
protected:
    LoadScene* startLoading() {
        eng::Scene* scene = LoadScene::createScene();
        eng::Director::getInstance().runWithScene(scene);
        // The cast yields null when the scene's first child is not a LoadScene.
        return scene->getChildren().empty() ? nullptr : dynamic_cast<LoadScene*>(scene->getChildren()[0]);
    }
};

TEST_F(LoadSceneTest, BarFillsForFourSecondsThenTheRootSceneTakesOver) {
    LoadScene* loading = startLoading();
    ASSERT_NE(loading, nullptr);
    eng::LoadingBar* bar = loading->getLoadingBar();
    ASSERT_NE(bar, nullptr);
    eng::Scene* loadingScene = eng::Director::getInstance().getRunningScene();

    // Starting below 0 lets the first frame pass the strict comparison at any percentage from 0
    // up.
    float last = -1;
    for (int frame = 1; frame < 240; ++frame) {
        step();
        ASSERT_GT(bar->getPercent(), last) << frame;
        ASSERT_LT(bar->getPercent(), 100.0f) << frame;
        last = bar->getPercent();
    }
    EXPECT_NEAR(last, 239.0f / 240.0f * 100.0f, 0.01f);
    EXPECT_EQ(MainScene::g_mainScene, nullptr);

    step();   // frame 240: 4.0 s
    EXPECT_EQ(bar->getPercent(), 100.0f);
    ASSERT_NE(MainScene::g_mainScene, nullptr);
    // The root scene already exists here, but the director swaps scenes only on the next step.
    EXPECT_EQ(eng::Director::getInstance().getRunningScene(), loadingScene);   // replaced at the frame boundary

    step();
    EXPECT_EQ(eng::Director::getInstance().getRunningScene(), MainScene::g_mainScene);
    EXPECT_EQ(layersOnScreen(), (std::vector<std::string>{"MainLayer", "GiftLayer"}));
    // Five more seconds, longer than the whole loading, must not bring a second handover.
    step(300);
    EXPECT_EQ(eng::Director::getInstance().getRunningScene(), MainScene::g_mainScene);
}

TEST_F(LoadSceneTest, OneLongFrameShowsFullAndHandsOverAtOnce) {
    LoadScene* loading = startLoading();
    ASSERT_NE(loading, nullptr);
    eng::RefPtr<eng::LoadingBar> bar(loading->getLoadingBar());   // outlives the loading scene
    // 5.0 s against a length of 4.0 s would be 125 percent unclamped.
    eng::Director::getInstance().step(5.0f);
    EXPECT_EQ(bar->getPercent(), 100.0f);
    EXPECT_NE(MainScene::g_mainScene, nullptr);
}

TEST_F(LoadSceneTest, LayoutWithoutTheBarStillHandsOver) {
    // Replaced before startLoading, because the layout is read while the scene is being made.
    useAssetFiles({{"ui/LoadingLayer.csb", R"({"root": {"kind": "Panel", "name": "Panel_loading"}})"}});
    LoadScene* loading = startLoading();
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->getLoadingBar(), nullptr);
    EXPECT_EQ(logCount("no LoadingBar 'loadingBar_load'"), 1);
    // The handover keeps its time without a bar: 239 frames are too few, the 240th is enough.
    step(239);
    EXPECT_EQ(MainScene::g_mainScene, nullptr);
    step();
    EXPECT_NE(MainScene::g_mainScene, nullptr);
}
