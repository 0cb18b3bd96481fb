// RunTest: AppTest with a run on the root scene. TestRun opens the run's inner state
// to the tests (its fields, by their names in GameLayer), and a level table of the
// test's own can replace the shipped levels.
#pragma once

#include <string>
#include <vector>

#include "game/actors/BaseSprite.h"
#include "game/actors/CatSprite.h"
#include "game/actors/MapSprite.h"
#include "game/actors/PropNode.h"
#include "game/actors/SpriteManager.h"
#include "game/app/UIUtils.h"
#include "game/rules/LevelFile.h"
#include "game/run/GameLayer.h"
#include "game/menus/MainLayer.h"
#include "game/state/DataManager.h"
#include "tests/support/AppFixture.h"

using Names = std::vector<std::string>;

class TestRun : public GameLayer {
public:
    static TestRun* create() {
        auto* run = new TestRun();
        run->init();
        run->setName("GameLayer");
        run->autorelease();
        return run;
    }
    using GameLayer::chunkA;
    using GameLayer::chunkB;
    using GameLayer::coinFactor;
    using GameLayer::comboImage;
    using GameLayer::distance;
    using GameLayer::effect1;
    using GameLayer::levelImage;
    using GameLayer::newImage;
    using GameLayer::pausePanel;
    using GameLayer::speed;
    using GameLayer::speedFactor;
};

class RunTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        DataManager::getInstance()->loadMapData();
    }

    // A run with these switches as the host has them, on the root scene; the main menu
    // is gone. Switches (2, 1): no pre-run shop, no tian pop-up, the death dialog.
    TestRun* startRun(int hostSwitch = 2, int selfSwitch = 1) {
        setSwitches(1, 1);   // no dialog on the main menu
        if (!MainScene::g_mainScene) startRootScene();
        setSwitches(hostSwitch, selfSwitch);
        TestRun* run = TestRun::create();
        SceneManager::getInstance()->addLayer(run);
        return run;
    }

    // Levels of the test's own: each entry is a level file's text (entry i is level
    // i + 1), read by the game's level reader; levels beyond them are empty.
    static void useLevels(const std::vector<std::string>& texts) {
        std::vector<MapData> levels;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            MapData level;
            level.id = static_cast<int>(i) + 1;
            for (const rules::Placement& p : rules::parseLevel(texts[i], false).placements) {
                level.placements.push_back(ObjectPosData{p.id, p.name, p.type, p.x, p.y});
            }
            levels.push_back(level);
        }
        DataManager::getInstance()->setMapDataForTests(std::move(levels));
    }

    static void pressBack() {
        eng::EventDispatcher& input = eng::Director::getInstance().getEventDispatcher();
        input.dispatchKey(eng::KeyCode::Back, true);
        input.dispatchKey(eng::KeyCode::Back, false);
    }
    int audioCount(const std::string& line) const {
        return static_cast<int>(std::count(audio.calls.begin(), audio.calls.end(), line));
    }
};
