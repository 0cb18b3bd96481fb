// The one launch path that every edge calls: store, host, launch, frames with the
// application's life cycle, and the teardown that gives everything back.
#include <gtest/gtest.h>

#include "engine/files/FileUtils.h"
#include "engine/platform/Platform.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/settings/Settings.h"
#include "game/app/GameLaunch.h"
#include "game/app/LoadScene.h"
#include "game/state/DataManager.h"
#include "tests/support/AppFixture.h"

class GameLaunchTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        eng::Settings::getInstance().close();   // the launch opens it
        eng::SpriteFrameCache::getInstance().clear();
        platform = eng::createPlatform({.headless = true});
        ASSERT_TRUE(platform);
    }
    void TearDown() override {
        eng::Director::getInstance().reset();
        eng::SpriteFrameCache::getInstance().clear();
        platform.reset();
        eng::TextureCache::getInstance().clear();
        AppTest::TearDown();
    }

    std::unique_ptr<eng::Platform> platform;
    RecordingHostBridge edgeHost;   // the edge's host, installed by the launch
};

// The loading takes 240 frames; 30 of those spent in the background do not count, so
// the menu comes 30 frames later. What the player earned is in the store after the
// teardown, and the store, the host and the scene are given back.
TEST_F(GameLaunchTest, LaunchesRunsFramesWithTheLifeCycleAndTearsDown) {
    eng::Director& director = eng::Director::getInstance();
    auto launch = std::make_unique<GameLaunch>(*platform, &edgeHost);
    EXPECT_TRUE(eng::Settings::getInstance().isOpen());
    EXPECT_EQ(&HostBridge::get(), &edgeHost);
    ASSERT_NE(director.getRunningScene(), nullptr);
    EXPECT_EQ(MainScene::g_mainScene, nullptr);   // loading first

    bool animatingInBackground = true;
    std::vector<std::string> layersAt240;
    const unsigned long frames = launch->run(272, [&](unsigned long frame) {
        if (frame == 30) launch->enterBackground();
        if (frame == 45) animatingInBackground = director.isAnimating();
        if (frame == 60) launch->enterForeground();
        if (frame == 241) layersAt240 = layersOnScreen();
    });
    EXPECT_EQ(frames, 272u);
    EXPECT_FALSE(animatingInBackground);
    EXPECT_TRUE(layersAt240.empty()) << "the loading scene still runs: 30 frames did not count";
    EXPECT_EQ(layersOnScreen(), (std::vector<std::string>{"MainLayer", "GiftLayer"}));
    EXPECT_EQ(edgeHost.calls, (std::vector<std::string>{"startGetSwitch", "showInstl 1", "showBanner", "showGift"}));
    EXPECT_TRUE(host.calls.empty());
    DataManager::getInstance()->setCoinNum(70);

    edgeHost.calls.clear();
    launch.reset();
    EXPECT_EQ(director.getRunningScene(), nullptr);
    EXPECT_EQ(edgeHost.calls, (std::vector<std::string>{"closeGift"})) << "the dialog leaves the stage";
    EXPECT_EQ(&HostBridge::get(), &host) << "the host before the launch is back";
    EXPECT_FALSE(eng::Settings::getInstance().isOpen());
    ASSERT_TRUE(eng::Settings::getInstance().open(storePath()));
    EXPECT_EQ(eng::Settings::getInstance().getInt("coinNum"), 70);
}
