// Transforms, opacity cascade, the drawing walk and the filled layer.
#include <gtest/gtest.h>

#include "engine/scene/Director.h"
#include "tests/engine/scene/TestNodes.h"
#include "tests/support/EngineFixture.h"

using namespace eng;

namespace {

// Compares with a tolerance because rotation goes through float sine and cosine, where a quarter
// turn gives a tiny value instead of an exact zero.
void expectNear(Vec2 got, Vec2 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
}

}  // namespace

// The list outlives the engine's teardown, which may still call into logging nodes.
class Drawing : public EngineTest {
protected:
    std::vector<std::string> log;
};

TEST_F(Drawing, NodeToWorldAppliesScaleRotationAnchorAndPositionAndInvertsBack) {
    struct Case {
        const char* what;
        Vec2 position, anchor;
        Size size;
        float rotation, sx, sy;
        Vec2 local, world;
    };
    // The anchor is a fraction of the size and is subtracted first, then come scale, rotation and
    // position. Last row: the anchor lies at (0.5 * 4, 0) = (2, 0), so local (4, 0) becomes (2,
    // 0), scaled (4, 0), turned clockwise (0, -4), moved (10, 16).
    const Case cases[] = {
        {"identity", {0, 0}, {0, 0}, {0, 0}, 0, 1, 1, {3, 4}, {3, 4}},
        {"position", {100, 50}, {0, 0}, {20, 10}, 0, 1, 1, {1, 2}, {101, 52}},
        {"anchor centres the content on the position", {100, 50}, {0.5f, 0.5f}, {20, 10}, 0, 1, 1, {10, 5}, {100, 50}},
        {"anchor, origin corner", {100, 50}, {0.5f, 0.5f}, {20, 10}, 0, 1, 1, {0, 0}, {90, 45}},
        {"scale per axis", {0, 0}, {0, 0}, {0, 0}, 0, 2, 3, {1, 1}, {2, 3}},
        {"90 degrees clockwise: +x points down", {0, 0}, {0, 0}, {0, 0}, 90, 1, 1, {1, 0}, {0, -1}},
        {"90 degrees clockwise: +y points right", {0, 0}, {0, 0}, {0, 0}, 90, 1, 1, {0, 1}, {1, 0}},
        {"scale, then rotate about the anchor, then move", {10, 20}, {0.5f, 0}, {4, 2}, 90, 2, 1, {4, 0},
         {10, 16}},
    };
    for (const Case& c : cases) {
        RefPtr<Node> n = Node::create();
        n->setPosition(c.position);
        n->setAnchorPoint(c.anchor);
        n->setContentSize(c.size);
        n->setRotation(c.rotation);
        n->setScale(c.sx, c.sy);
        expectNear(n->convertToWorldSpace(c.local), c.world, c.what);
        // The way back needs an invertible transform, so no row uses a scale of zero.
        expectNear(n->convertToNodeSpace(c.world), c.local, c.what);
    }
}

TEST_F(Drawing, NestedNodesComposeTheirTransforms) {
    Node* parent = Node::create();
    parent->setPosition(10, 10);
    parent->setScale(2);
    Node* child = Node::create();
    child->setPosition(5, 0);
    child->setRotation(180);
    parent->addChild(child);
    // The child's own transform applies first: (1, 0) turned by 180 degrees is (-1, 0), moved by
    // (5, 0) it is (4, 0). The parent then doubles it to (8, 0) and moves it to (18, 10).
    expectNear(child->convertToWorldSpace({1, 0}), {18, 10}, "child point in the world");
    expectNear(child->convertToNodeSpace({18, 10}), {1, 0}, "and back");

    Node* box = Node::create();
    box->setContentSize(Size(10, 20));
    box->setAnchorPoint(Vec2(0.5f, 0.5f));
    box->setPosition(100, 100);
    box->setRotation(90);
    // The anchor stays at (100, 100). Around it the box reaches 5 by 10 units to each side, and
    // after the quarter turn 10 by 5, so it begins at (90, 95) and measures 20 by 10.
    const Rect bb = box->getBoundingBox();   // turned on its side
    EXPECT_NEAR(bb.getMinX(), 90, 1e-4f);
    EXPECT_NEAR(bb.getMinY(), 95, 1e-4f);
    EXPECT_NEAR(bb.size.width, 20, 1e-4f);
    EXPECT_NEAR(bb.size.height, 10, 1e-4f);
}

TEST_F(Drawing, OpacityCascadesThroughParentsThatCascade) {
    Scene* scene = runScene();
    LogNode* grand = LogNode::create("grand", &log);
    LogNode* parent = LogNode::create("parent", &log);
    LogNode* child = LogNode::create("child", &log);
    grand->addChild(parent);
    parent->addChild(child);
    scene->addChild(grand);
    // Opacities multiply as parts of 255: 128 * 128 / 255 is 64 for the parent, and the child,
    // itself at 255, takes over that 64.
    grand->setOpacity(128);
    parent->setOpacity(128);
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    EXPECT_EQ(parent->getDisplayedOpacity(), 64);

    RecordingRenderer r;
    // Drawing uses opacity as a fraction, 64 / 255 = 0.251. Checking it beside the getter makes
    // sure that the displayed and the drawn value agree.
    scene->visit(r, DrawState{});
    EXPECT_NEAR(child->lastOpacity, 0.25f, 0.01f);

    // The switch decides what a node hands down, not what it receives: the parent still fades with
    // "grand" and stays at 64.
    parent->setCascadeOpacityEnabled(false);   // the child no longer fades with its parent
    EXPECT_EQ(child->getDisplayedOpacity(), 255);
    EXPECT_EQ(parent->getDisplayedOpacity(), 64);
    scene->visit(r, DrawState{});
    EXPECT_FLOAT_EQ(child->lastOpacity, 1.0f);
}

TEST_F(Drawing, VisitDrawsNegativeZChildrenFirstAndSkipsHiddenSubtrees) {
    // Never put on a stage: visiting works without a running scene, and no enter lines get into
    // the list.
    LogNode* root = LogNode::create("root", &log);
    root->addChild(LogNode::create("front", &log), 1);
    root->addChild(LogNode::create("back", &log), -1);
    root->addChild(LogNode::create("level", &log), 0);
    LogNode* hidden = LogNode::create("hidden", &log);
    hidden->addChild(LogNode::create("under hidden", &log));
    hidden->setVisible(false);
    // At z -2 this node would be the first to draw, so its absence from the list shows that it and
    // its child were skipped.
    root->addChild(hidden, -2);
    RecordingRenderer r;
    root->visit(r, DrawState{});
    // A parent draws between its children: those with negative z come before it, those with z of
    // zero or more after it.
    EXPECT_EQ(log, (std::vector<std::string>{"draw back", "draw root", "draw level", "draw front"}));
}

TEST_F(Drawing, LayerColorFillsItsRectWithColourTimesDisplayedOpacity) {
    Scene* scene = runScene();
    Node* parent = Node::create();
    parent->setOpacity(128);
    parent->setPosition(10, 20);
    LayerColor* layer = LayerColor::create(Color4B{255, 40, 0, 128}, 100, 50);
    parent->addChild(layer);
    scene->addChild(parent);
    RecordingRenderer r;
    Director::getInstance().setRenderer(&r);
    step();

    // Fatal on failure, because the next lines index into the list. The scene and the plain parent
    // issue no draw of their own, which leaves one.
    ASSERT_EQ(r.draws.size(), 1u);
    const RecordingRenderer::Draw& call = r.draws[0];
    EXPECT_EQ(call.texture, nullptr);
    // Two triangles that share the diagonal from bottom left to top right.
    EXPECT_EQ(call.indices, (std::vector<int>{0, 1, 2, 0, 2, 3}));
    ASSERT_EQ(call.vertices.size(), 4u);
    const Vec2 corners[4] = {{10, 20}, {110, 20}, {110, 70}, {10, 70}};   // bl, br, tr, tl
    for (int i = 0; i < 4; ++i) {
        expectNear(call.vertices[i].position, corners[i], "corner");
        // Opacity goes into alpha alone, 128 * 128 / 255 = 64; red, green and blue pass through
        // unscaled.
        EXPECT_EQ(call.vertices[i].color, (Color4B{255, 40, 0, 64}));
    }

    const Size full = LayerColor::create(Color4B{})->getContentSize();
    EXPECT_EQ(full, Size(540, 960)) << "without a size a colour layer covers the screen";
}
