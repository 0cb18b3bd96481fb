#include "game/app/AppDelegate.h"

#include <cstdlib>

#include "engine/base/Clock.h"
#include "engine/files/FileUtils.h"
#include "engine/render/SpriteFrame.h"
#include "engine/scene/Director.h"
#include "engine/settings/Settings.h"
#include "game/app/LoadScene.h"
#include "game/state/DataManager.h"

AppDelegate* AppDelegate::create() {
    static AppDelegate* app = new AppDelegate();   // lives until the process ends
    return app;
}

bool AppDelegate::applicationDidFinishLaunching() {
    eng::Director& director = eng::Director::getInstance();
    // The platform made the window (or the host the view); only the design area is set.
    // Stretched to fill: every layer sees 540 x 960 whatever the screen's shape.
    director.setDesignResolution(kDesignWidth, kDesignHeight);
    director.setDisplayStats(false);
    srand48(static_cast<long>(eng::clock::now()));
    director.setAnimationInterval(kFrameInterval);

    eng::FileUtils::getInstance().setSearchPaths({"music", "img", "ui", "animation", "map", "fruit"});
    // The frames stay cached for the whole process; the actors and layouts fetch them
    // by name. Their textures load when first drawn.
    eng::SpriteFrameCache& frames = eng::SpriteFrameCache::getInstance();
    for (const char* sheet : {"fruit.plist", "renzhe0.plist", "tx0.plist", "dj30.plist", "zhudang0.plist"}) {
        frames.addSpriteFramesWithFile(sheet);
    }

    director.runWithScene(LoadScene::createScene());
    // All level files are read here, before the loading scene draws its first frame.
    DataManager::getInstance()->loadMapData();
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    eng::Director::getInstance().stopAnimation();
    // A phone may kill a backgrounded app without warning: make the player's data durable.
    eng::Settings::getInstance().flush();
}

void AppDelegate::applicationWillEnterForeground() { eng::Director::getInstance().startAnimation(); }
