#include "game/app/AppDelegate.h"

#include <cstdlib>

#include "engine/base/Clock.h"
#include "engine/base/FrameNotes.h"
#include "engine/files/FileUtils.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/ui/LayoutReader.h"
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
    // Once that frame is drawn, what the menu and the run show first is decoded in the
    // background while the bar fills: the sheets' pictures and the layouts'.
    director.runOnMainLoop([] { eng::Director::getInstance().runOnMainLoop(prefetchPictures); });
    return true;
}

void AppDelegate::prefetchFirstScene() {
    eng::FileUtils::getInstance().setSearchPaths(AssetPaths::kSearchPaths);
    eng::LayoutReader::prefetch(LoadScene::kLayoutFile);
}

namespace {

// One layout a frame, read for its pictures' names: all ten in one frame took 3 ms, and
// 16 ms on a loaded machine.
void prefetchLayoutsFrom(std::size_t next) {
    if (next >= AssetPaths::kLayouts.size()) return;
    {
        eng::FrameNotes::Scope note("prefetch");
        eng::LayoutReader::prefetch(AssetPaths::kLayouts[next]);
    }
    eng::Director::getInstance().runOnMainLoop([next] { prefetchLayoutsFrom(next + 1); });
}

}  // namespace

void AppDelegate::prefetchPictures() {
    {
        eng::FrameNotes::Scope note("prefetch");
        eng::TextureCache::getInstance().prefetch(eng::SpriteFrameCache::getInstance().getTextureFiles(), true);
        eng::TextureCache::getInstance().prefetch(AssetPaths::kRunPictures, true);
    }
    prefetchLayoutsFrom(0);
}

// Only the frame loop stops and restarts: the sound, the settings store and the scene
// are left as they are (every change of player data is already committed to the store
// when it is made, so a backgrounded process that is killed loses nothing).
void AppDelegate::applicationDidEnterBackground() { eng::Director::getInstance().stopAnimation(); }

void AppDelegate::applicationWillEnterForeground() { eng::Director::getInstance().startAnimation(); }
