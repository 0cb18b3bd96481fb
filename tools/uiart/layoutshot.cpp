// layoutshot: draws layouts through the engine's headless renderer into a PNG, to look
// at a screen the way the game will show it before the game itself runs it.
//
//   layoutshot ASSETS OUT.png LAYOUT [edits] [LAYOUT [edits]] ...
//
// Layouts are stacked bottom to top (a dialog over the run's HUD). Edits apply to
// the layout named before them:
//   +name          show the widget          -name          hide it
//   name=text      a label's text           name@pic.png   an image's or button's picture
//   name%40        a progress bar's percent
// The five sprite sheets of the game are loaded, so frames and armatures draw.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/files/FileUtils.h"
#include "engine/platform/Platform.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/AtlasLabel.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Text.h"
#include "game/app/AssetPaths.h"

namespace {

eng::Node* seek(eng::Node* node, const std::string& name) {
    if (node->getName() == name) return node;
    for (eng::Node* child : node->getChildren()) {
        if (eng::Node* hit = seek(child, name)) return hit;
    }
    return nullptr;
}

bool edit(eng::Node* root, const std::string& e) {
    auto target = [&](std::size_t at) { return seek(root, e.substr(at == 0 ? 1 : 0, at == 0 ? e.npos : at)); };
    if (e[0] == '+' || e[0] == '-') {
        eng::Node* n = target(0);
        if (!n) return false;
        n->setVisible(e[0] == '+');
        return true;
    }
    for (char op : {'=', '@', '%'}) {
        const std::size_t at = e.find(op);
        if (at == std::string::npos) continue;
        eng::Node* n = target(at);
        const std::string value = e.substr(at + 1);
        if (!n) return false;
        if (op == '=') {
            if (auto* l = dynamic_cast<eng::AtlasLabel*>(n)) l->setString(value);
            else if (auto* t = dynamic_cast<eng::Text*>(n)) t->setString(value);
            else return false;
        } else if (op == '@') {
            if (auto* i = dynamic_cast<eng::ImageView*>(n)) i->loadTexture(value);
            else if (auto* b = dynamic_cast<eng::Button*>(n)) b->loadTextureNormal(value);
            else return false;
        } else {
            auto* bar = dynamic_cast<eng::LoadingBar*>(n);
            if (!bar) return false;
            bar->setPercent(std::strtof(value.c_str(), nullptr));
        }
        return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: layoutshot ASSETS OUT.png LAYOUT [edits] [LAYOUT [edits]] ...\n");
        return 2;
    }
    auto platform = eng::createPlatform({.headless = true});
    if (!platform) return 1;
    eng::Director& director = eng::Director::getInstance();
    director.setDesignResolution(540, 960);
    eng::FileUtils& files = eng::FileUtils::getInstance();
    files.setAssetRoot(argv[1]);
    files.setSearchPaths(AssetPaths::kSearchPaths);
    for (const char* sheet : AssetPaths::kSpriteSheets) {
        eng::SpriteFrameCache::getInstance().addSpriteFramesWithFile(sheet);
    }
    eng::Scene* scene = eng::Scene::create();
    director.runWithScene(scene);
    eng::Node* current = nullptr;
    int status = 0;
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.size() > 4 && arg.ends_with(".csb")) {
            current = eng::LayoutReader::load(arg);
            if (!current) {
                std::fprintf(stderr, "layoutshot: %s does not load\n", arg.c_str());
                return 1;
            }
            scene->addChild(current);
        } else if (!current || !edit(current, arg)) {
            std::fprintf(stderr, "layoutshot: cannot apply \"%s\"\n", arg.c_str());
            status = 1;
        }
    }
    director.step(1.0f / 60.0f);
    if (!platform->saveScreenshot(argv[2])) status = 1;
    director.reset();
    eng::SpriteFrameCache::getInstance().clear();
    platform.reset();
    eng::TextureCache::getInstance().clear();
    return status;
}
