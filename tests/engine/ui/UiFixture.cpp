/*
 * Gives the widget and layout tests empty texture, frame and emitter caches around each test, with
 * helpers to make pictures, draw one node and find nodes by name. The caches are shared
 * singletons, so both SetUp and TearDown clear them. TearDown also takes the recorder out of the
 * texture cache, because the recorder is a member and dies with the test object.
 */
#include "tests/engine/ui/UiFixture.h"

#include "engine/particles/EmitterDataCache.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Node.h"

void UiTest::SetUp() {
    EngineTest::SetUp();
    // Textures come from the recorder, sized like the files: drawing tests see them.
    eng::TextureCache::getInstance().setRenderer(&recorder_);
    eng::TextureCache::getInstance().clear();
    eng::SpriteFrameCache::getInstance().clear();
    eng::EmitterDataCache::getInstance().clear();
}

void UiTest::TearDown() {
    EngineTest::TearDown();
    eng::TextureCache::getInstance().setRenderer(nullptr);
    eng::TextureCache::getInstance().clear();
    eng::SpriteFrameCache::getInstance().clear();
    eng::EmitterDataCache::getInstance().clear();
}

void UiTest::writePng(const std::string& name, int w, int h) {
    assets_.writePng(name, w, h, {{0, 0, w, h, {200, 100, 50, 255}}});
}

void UiTest::addFrame(const std::string& name, eng::Rect rect, bool rotated, eng::Vec2 offset,
                      eng::Size original) {
    eng::SpriteFrameCache::getInstance().addSpriteFrame(
        eng::SpriteFrame::create("sheet.png", rect, rotated, offset, original), name);
}

const std::vector<RecordingRenderer::Draw>& UiTest::drawAlone(eng::Node* node) {
    // The returned reference is to the recorder's own list, which the next call refills, so copy
    // it when two drawings are to be compared.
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
