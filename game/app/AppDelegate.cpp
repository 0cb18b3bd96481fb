#include "game/app/AppDelegate.h"

#include <cstdlib>

#include "engine/base/Clock.h"
#include "engine/files/FileUtils.h"
#include "engine/render/SpriteFrame.h"
#include "engine/scene/Director.h"
#include "game/app/AssetPaths.h"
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

    eng::FileUtils::getInstance().setSearchPaths(AssetPaths::kSearchPaths);
    // The frames stay cached for the whole process; the actors and layouts fetch them
    // by name. Their textures load when first drawn.
    eng::SpriteFrameCache& frames = eng::SpriteFrameCache::getInstance();
    for (const char* sheet : AssetPaths::kSpriteSheets) {
        frames.addSpriteFramesWithFile(sheet);
    }

    director.runWithScene(LoadScene::createScene());
    // All level files are read here, before the loading scene draws its first frame.
    DataManager::getInstance()->loadMapData();
    return true;
}

// Only the frame loop stops and restarts: the sound, the settings store and the scene
// are left as they are (every change of player data is already committed to the store
// when it is made, so a backgrounded process that is killed loses nothing).
void AppDelegate::applicationDidEnterBackground() { eng::Director::getInstance().stopAnimation(); }

void AppDelegate::applicationWillEnterForeground() { eng::Director::getInstance().startAnimation(); }
