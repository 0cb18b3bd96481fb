// Layouts from text (eng::LayoutReader::loadFromText), put on the stage, touched,
// stepped and drawn. Promises checked: no crash and whole triangles whatever the
// widget tree; a file that yields no tree says so in one line; the tree is never
// deeper than the reader's nesting limit allows.
#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/ui/LayoutReader.h"
#include "fuzz/FuzzSupport.h"

namespace {

int depthOf(const eng::Node* node) {
    int deepest = 0;
    for (const eng::Node* child : node->getChildren()) deepest = std::max(deepest, depthOf(child));
    return deepest + 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::beginInput();
    eng::Node* root = eng::LayoutReader::loadFromText(fuzz::textOf(data, size), "Fuzz.csb");
    if (!root) {
        FUZZ_CHECK(fuzz::logCount("layout") == 1,
                   std::to_string(fuzz::logCount("layout")) + " lines for a layout that gave no tree");
    } else {
        // 65 widget levels (the root and 64 below it), and a widget's own parts under them
        FUZZ_CHECK(depthOf(root) <= 68, "a tree " + std::to_string(depthOf(root)) + " nodes deep");
        eng::Director& director = eng::Director::getInstance();
        eng::Scene* scene = eng::Scene::create();
        scene->addChild(root);
        director.runWithScene(scene);
        // A tap in the middle and one on the root's position, then a few frames.
        const eng::Vec2 where[] = {{270, 480}, root->getPosition()};
        int id = 0;
        for (eng::Vec2 at : where) {
            director.queueTouch(eng::TouchPhase::Began, id, at);
            director.queueTouch(eng::TouchPhase::Ended, id, at);
            ++id;
        }
        for (int i = 0; i < 4; ++i) director.step(1.0f / 60);
    }
    fuzz::endInput();
    return 0;
}
