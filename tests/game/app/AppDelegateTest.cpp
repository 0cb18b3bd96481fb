// The launch sequence and the trip to the background, on the real engine (headless
// platform) with the real assets.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>

#include "engine/armature/ArmatureDataCache.h"
#include "engine/files/FileUtils.h"
#include "engine/particles/EmitterDataCache.h"
#include "engine/platform/Platform.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/settings/Settings.h"
#include "game/app/AppDelegate.h"
#include "game/app/LoadScene.h"
#include "tests/support/AppFixture.h"

class AppDelegateTest : public AppTest {
protected:
    void SetUp() override {
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        AppTest::SetUp();
        eng::FileUtils::getInstance().setSearchPaths({});   // launch sets them
        eng::SpriteFrameCache::getInstance().clear();
    }
    void TearDown() override {
        eng::Director::getInstance().reset();   // the scene's pictures go before the renderer
        eng::SpriteFrameCache::getInstance().clear();
        platform.reset();
        eng::TextureCache::getInstance().clear();
        AppTest::TearDown();
    }

    static LoadScene* loadingLayer() {
        eng::Scene* scene = eng::Director::getInstance().getRunningScene();
        return scene && !scene->getChildren().empty() ? dynamic_cast<LoadScene*>(scene->getChildren()[0]) : nullptr;
    }

    std::unique_ptr<eng::Platform> platform;
    AppDelegate app;
};

TEST_F(AppDelegateTest, LaunchConfiguresTheEngineAndStartsLoading) {
    eng::Director& director = eng::Director::getInstance();
    director.setFrameSize(600, 800);   // not 9:16: the design area is stretched over it
    EXPECT_TRUE(app.applicationDidFinishLaunching());

    EXPECT_EQ(director.getVisibleSize(), eng::Size(540, 960));
    EXPECT_EQ(director.getVisibleOrigin(), eng::Vec2(0, 0));
    EXPECT_EQ(director.frameToDesign(eng::Vec2(600, 0)), eng::Vec2(540, 960));
    EXPECT_EQ(director.getAnimationInterval(), static_cast<double>(0.016666668f));
    EXPECT_EQ(eng::FileUtils::getInstance().getSearchPaths(),
              (std::vector<std::string>{"music", "img", "ui", "animation", "map", "fruit"}));
    for (const char* frame : {"dj4.png", "zd1.png"}) {   // from fruit.plist and zhudang0.plist
        EXPECT_NE(eng::SpriteFrameCache::getInstance().getSpriteFrameByName(frame), nullptr) << frame;
    }
    ASSERT_NE(loadingLayer(), nullptr);
    EXPECT_EQ(MainScene::g_mainScene, nullptr);   // the root scene comes after the loading
    EXPECT_TRUE(host.calls.empty());              // nothing asks the host before the menu
}

// While the bar fills, one file a frame, what the run builds first is read: the
// layouts, then the armatures and emitters of its start and of its first hits.
TEST_F(AppDelegateTest, WhatTheRunBuildsFirstIsReadWhileTheBarFills) {
    eng::ArmatureDataCache::getInstance().clear();
    eng::EmitterDataCache::getInstance().clear();
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    step(2);
    EXPECT_EQ(eng::ArmatureDataCache::getInstance().get("renzhe"), nullptr);   // not all in one frame
    step(60);
    for (const char* armature : {"renzhe", "gameAnimation", "dj3"})
        EXPECT_NE(eng::ArmatureDataCache::getInstance().get(armature), nullptr) << armature;
    for (const char* emitter : {"monkeyParticle_6.plist", "rParticle_2.plist", "rParticle_11.plist", "rParticle_12.plist"})
        EXPECT_TRUE(eng::EmitterDataCache::getInstance().isRead(emitter)) << emitter;
    EXPECT_NE(loadingLayer(), nullptr);   // all before the bar is full
}

// Frames drawn with the application in the background do not exist: the bar stops
// and resumes where it was. The settings store is not touched: its log still holds the
// set made just before (no flush).
TEST_F(AppDelegateTest, BackgroundStopsOnlyTheFrames) {
    platform = eng::createPlatform({.headless = true});
    ASSERT_TRUE(platform);
    const std::string wal = storePath() + "-wal";
    std::uintmax_t walInBackground = 0;
    // The application's own step leaves the store alone (the platform flushes it after).
    platform->setBackgroundCallback([&] {
        app.applicationDidEnterBackground();
        walInBackground = std::filesystem::file_size(wal);
    });
    platform->setForegroundCallback([this] { app.applicationWillEnterForeground(); });
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    LoadScene* loading = loadingLayer();
    ASSERT_NE(loading, nullptr);

    bool animatingInBackground = true;
    platform->runLoop(90, [&](unsigned long frame) {
        if (frame == 30) {
            eng::Settings::getInstance().setInt("coinNum", 42);
            platform->enterBackground();
            animatingInBackground = eng::Director::getInstance().isAnimating();
        }
        if (frame == 60) platform->enterForeground();
    });
    EXPECT_FALSE(animatingInBackground);
    EXPECT_GT(walInBackground, 0u);               // committed, not checkpointed: no flush
    EXPECT_TRUE(eng::Director::getInstance().isAnimating());
    EXPECT_NEAR(loading->getElapsed(), 1.0f, 1e-4f);   // 60 frames stepped, 30 not
    EXPECT_EQ(MainScene::g_mainScene, nullptr);
}

// Launch to the main menu, as the player sees it: four seconds of loading, then the
// menu with its music and, before the host has answered, the gift dialog.
TEST_F(AppDelegateTest, LaunchReachesTheMainMenuAfterFourSeconds) {
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    step(241);
    EXPECT_EQ(eng::Director::getInstance().getRunningScene(), MainScene::g_mainScene);
    EXPECT_EQ(layersOnScreen(), (std::vector<std::string>{"MainLayer", "GiftLayer"}));
    EXPECT_EQ(host.calls, (std::vector<std::string>{"startGetSwitch", "showInstl 1", "showBanner", "showGift"}));
    EXPECT_GE(std::count(audio.calls.begin(), audio.calls.end(), "playMusic menu.mp3 loop"), 1);
}
