// AppTest: GameTest plus the application frame around it: a fresh navigation
// manager per test case, the root scene on demand, taps on widgets and a look at the
// layers on screen. Header only: the game's test binaries include it.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/Director.h"
#include "game/app/MainScene.h"
#include "game/app/SceneManager.h"
#include "game/app/UIUtils.h"
#include "game/run/GameLayer.h"
#include "game/state/GameManager.h"
#include "tests/support/GameFixture.h"

// A layer of any name that counts the refush() calls that reach it (a shop, a tip).
class CountingLayer : public BaseLayer {
public:
    static CountingLayer* create(const char* name) { return makeNamed(new CountingLayer(), name); }
    void refush() override { ++refushes; }
    int refushes = 0;
};

// The run as navigation sees it, counting refush() and showing its pause flag.
class CountingGameLayer : public GameLayer {
public:
    static CountingGameLayer* create() { return makeNamed(new CountingGameLayer(), "GameLayer"); }
    void refush() override { ++refushes; }
    bool runPaused() const { return paused; }
    int refushes = 0;
};

class AppTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        SceneManager::resetInstanceForTests();
    }
    void TearDown() override {
        GameTest::TearDown();
        SceneManager::resetInstanceForTests();
    }

    // The root scene (created with its main menu on first use), running.
    MainScene* startRootScene() {
        MainScene* scene = MainScene::createScene();
        eng::Director::getInstance().runWithScene(scene);
        return scene;
    }

    // As after the process ended and started again on the same clock: the engine, the
    // root scene and every game singleton are new, the store is opened again.
    void relaunch() {
        eng::Director& director = eng::Director::getInstance();
        director.reset();
        director.setDesignResolution(540, 960);
        director.setFrameSize(540, 960);
        director.setAnimationInterval(1.0 / 60.0);
        restart();
        SceneManager::resetInstanceForTests();
    }

    // Names of the root scene's children, bottom to top.
    static std::vector<std::string> layersOnScreen() {
        std::vector<std::string> names;
        if (MainScene::g_mainScene) {
            for (eng::Node* child : MainScene::g_mainScene->getChildren()) names.push_back(child->getName());
        }
        return names;
    }

    // The node of that name that a player would reach: in the topmost layer of the
    // root scene that has one (a dialog's button before the run's button of the same
    // name beneath it), pre-order inside a layer; else the first on the running scene.
    static eng::Node* find(const std::string& name) {
        if (MainScene* root = MainScene::g_mainScene) {
            const std::vector<eng::Node*>& layers = root->getChildren();
            for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
                if (eng::Node* n = UIUtils::seekNodeByName(*it, name)) return n;
            }
        }
        return UIUtils::seekNodeByName(eng::Director::getInstance().getRunningScene(), name);
    }

    // A tap (touch down and up) at a point in design units, delivered at once.
    static void tapAt(eng::Vec2 point) {
        eng::EventDispatcher& input = eng::Director::getInstance().getEventDispatcher();
        input.dispatchTouch(eng::TouchPhase::Began, 1, point);
        input.dispatchTouch(eng::TouchPhase::Ended, 1, point);
    }
    // A tap on the centre of a node.
    static void tap(eng::Node* node) {
        ASSERT_NE(node, nullptr);
        eng::Size size = node->getContentSize();
        tapAt(node->convertToWorldSpace(eng::Vec2(size.width / 2, size.height / 2)));
    }
    // A tap on the centre of the first node of that name on the running scene.
    static void tap(const std::string& name) {
        eng::Node* node = find(name);
        ASSERT_NE(node, nullptr) << name;
        tap(node);
    }

    // The switches as the host reports them.
    static void setSwitches(int hostSwitch, int selfSwitch) {
        GameManager::getInstance()->hostSwitch = hostSwitch;
        GameManager::getInstance()->selfSwitch = selfSwitch;
    }
};
