#include "tests/engine/ui/UiFixture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/files/FileUtils.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Node.h"

namespace {

class RecordedTexture : public eng::Texture {
public:
    RecordedTexture(int w, int h, const std::string& path) {
        width_ = w;
        height_ = h;
        path_ = path;
        handle_ = this;
    }
};

}  // namespace

eng::Texture* RecordingRenderer::createTexture(const std::string& fullPath) {
    unsigned char h[24] = {};
    std::ifstream in(fullPath, std::ios::binary);
    in.read(reinterpret_cast<char*>(h), sizeof h);
    if (in.gcount() != sizeof h) return nullptr;
    auto be32 = [&](int at) { return int(h[at]) << 24 | int(h[at + 1]) << 16 | int(h[at + 2]) << 8 | int(h[at + 3]); };
    auto* t = new RecordedTexture(be32(16), be32(20), fullPath);
    t->autorelease();
    return t;
}

void UiTest::SetUp() {
    EngineTest::SetUp();
    char tmpl[] = "/tmp/purr-ui-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    eng::FileUtils::getInstance().setAssetRoot(root_);
    eng::FileUtils::getInstance().setSearchPaths({});
    // Textures come from the recorder, sized like the files: drawing tests see them.
    eng::TextureCache::getInstance().setRenderer(&recorder_);
    eng::TextureCache::getInstance().clear();
    eng::SpriteFrameCache::getInstance().clear();
}

void UiTest::TearDown() {
    EngineTest::TearDown();
    eng::TextureCache::getInstance().setRenderer(nullptr);
    eng::TextureCache::getInstance().clear();
    eng::SpriteFrameCache::getInstance().clear();
    std::filesystem::remove_all(root_);
}

void UiTest::writePng(const std::string& name, int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 100, 50, 255));
    const std::string path = root_ + "/" + name;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_EQ(IMG_SavePNG(s, path.c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(s);
}

void UiTest::writeFile(const std::string& name, const std::string& text) {
    std::ofstream(root_ + "/" + name) << text;
}

void UiTest::addFrame(const std::string& name, eng::Rect rect, bool rotated, eng::Vec2 offset,
                      eng::Size original) {
    eng::SpriteFrameCache::getInstance().addSpriteFrame(
        eng::SpriteFrame::create("sheet.png", rect, rotated, offset, original), name);
}

const std::vector<RecordingRenderer::Draw>& UiTest::drawAlone(eng::Node* node) {
    recorder_.beginFrame({});
    node->visit(recorder_, eng::DrawState{});
    return recorder_.draws;
}

eng::Node* findByName(eng::Node* root, const std::string& name) {
    if (!root) return nullptr;
    if (root->getName() == name) return root;
    for (eng::Node* child : root->getChildren()) {
        if (eng::Node* hit = findByName(child, name)) return hit;
    }
    return nullptr;
}
