#include "game/app/AppDelegate.h"

#include <algorithm>
#include <cstdlib>

#include "engine/armature/ArmatureDataCache.h"
#include "engine/base/Clock.h"
#include "engine/base/FrameNotes.h"
#include "engine/files/FileUtils.h"
#include "engine/particles/EmitterDataCache.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/ui/LayoutReader.h"
#include "game/app/AssetPaths.h"
#include "game/app/LoadScene.h"
#include "game/rules/SpriteTypes.h"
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

// `names`, then the name `of` gives each type of the rules (none: ""), each name once.
template <class Of>
std::vector<std::string> withEachType(std::vector<std::string> names, Of of) {
    for (int type = rules::kFirstType; type <= rules::kLastType; ++type) {
        std::string name = of(type);
        if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
    }
    return names;
}

// One file a frame: all ten layouts in one frame took 3 ms, and 16 ms on a loaded
// machine. First the layouts, read for their pictures' names; then the armatures and
// emitters of the run's start and first hits, read into their caches (in a browser,
// reading them first as the run started made its first frame 17 ms, most of it the
// browser compiling the readers' code; 8 to 9.5 ms with them read ahead).
void prefetchFrom(std::size_t next) {
    static const std::vector<std::string> armatures =
        withEachType({AssetPaths::kCatArmature, AssetPaths::kHudArmature}, [](int t) { return rules::lookOf(t).armature; });
    static const std::vector<std::string> emitters = withEachType({AssetPaths::kHudMotes}, rules::destroyEffectOf);
    const std::size_t layouts = AssetPaths::kLayouts.size();
    if (next >= layouts + armatures.size() + emitters.size()) return;
    {
        eng::FrameNotes::Scope note("prefetch");
        if (next < layouts)
            eng::LayoutReader::prefetch(AssetPaths::kLayouts[next]);
        else if (next < layouts + armatures.size())
            eng::ArmatureDataCache::getInstance().load(armatures[next - layouts] + ".ExportJson");
        else
            eng::EmitterDataCache::getInstance().get(emitters[next - layouts - armatures.size()]);
    }
    eng::Director::getInstance().runOnMainLoop([next] { prefetchFrom(next + 1); });
}

}  // namespace

void AppDelegate::prefetchPictures() {
    {
        eng::FrameNotes::Scope note("prefetch");
        eng::TextureCache::getInstance().prefetch(eng::SpriteFrameCache::getInstance().getTextureFiles(), true);
        eng::TextureCache::getInstance().prefetch(AssetPaths::kRunPictures, true);
    }
    prefetchFrom(0);
}

// Only the frame loop stops and restarts: the sound, the settings store and the scene
// are left as they are (every change of player data is already committed to the store
// when it is made, so a backgrounded process that is killed loses nothing).
void AppDelegate::applicationDidEnterBackground() { eng::Director::getInstance().stopAnimation(); }

void AppDelegate::applicationWillEnterForeground() { eng::Director::getInstance().startAnimation(); }
