// DialogTest: AppTest plus what the dialog tests around the run share: a paused
// stand-in run on the root scene (switches 1 and 1, so no greeting on the menu), the
// widgets of the dialogs on screen by name, a press dragged off a button, the player's
// coins and props, and frames stepped until something happens. Header only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Director.h"
#include "engine/settings/Settings.h"
#include "game/state/DataManager.h"
#include "tests/support/AppFixture.h"

class DialogTest : public AppTest {
protected:
    using Names = std::vector<std::string>;

    // The main menu replaced by a run that a dialog has paused. With both switches 1
    // the run opens its pre-run shop; it is taken away, for the tests to open their own
    // dialogs over the paused run.
    CountingGameLayer* pausedRun() {
        setSwitches(1, 1);
        startRootScene();
        CountingGameLayer* run = CountingGameLayer::create();
        SceneManager::getInstance()->addLayer(run);
        SceneManager::getInstance()->removeLayerByName("ShopLayer");
        run->gamePause(true);
        return run;
    }

    // The first node of that name on the running scene as a T (nullptr if none or another kind).
    template <class T>
    static T* widget(const std::string& name) {
        return dynamic_cast<T*>(find(name));
    }

    // A touch pressed on the centre of the named widget, moved to `to` and released there.
    static void pressAndDrag(const std::string& name, eng::Vec2 to) {
        eng::Node* node = find(name);
        ASSERT_NE(node, nullptr) << name;
        eng::Size size = node->getContentSize();
        eng::EventDispatcher& input = eng::Director::getInstance().getEventDispatcher();
        input.dispatchTouch(eng::TouchPhase::Began, 1, node->convertToWorldSpace({size.width / 2, size.height / 2}));
        input.dispatchTouch(eng::TouchPhase::Moved, 1, to);
        input.dispatchTouch(eng::TouchPhase::Ended, 1, to);
    }

    static int coins() { return DataManager::getInstance()->getCoinNum(); }
    static std::vector<int> props() {
        DataManager* data = DataManager::getInstance();
        return {data->getDaojuNum(1), data->getDaojuNum(2), data->getDaojuNum(3), data->getDaojuNum(4)};
    }
    // The player's coins and props, as the next launch would find them.
    void setWallet(int coinNum, std::vector<int> counts = {1, 1, 1, 1}) {
        eng::Settings& store = eng::Settings::getInstance();
        store.setInt("coinNum", coinNum);
        for (int id = 1; id <= 4; ++id) store.setInt("daoju_num_" + std::to_string(id), counts[id - 1]);
        DataManager::resetInstanceForTests();
    }

    // Steps frames until `done` holds, at most `limit`; the frames it took (limit + 1: never).
    int stepUntil(const std::function<bool()>& done, int limit) {
        for (int frames = 0;; ++frames) {
            if (done()) return frames;
            if (frames == limit) return limit + 1;
            step();
        }
    }
};
