// The layout reader: a whole layout of every kind read into a widget tree, and
// broken layouts that log what and where and give what could be read.
#include <string>

#include "engine/armature/Armature.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Sprite.h"
#include "engine/ui/AtlasLabel.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/files/FileUtils.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Panel.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiFixture.h"

using eng::Size;
using eng::Vec2;

// Each test writes layout text and picture files through the fixture, has LayoutReader build a
// node tree from them, then finds widgets by name and compares their state with what the layout
// says. The captured log is the second result: a good layout must leave it empty, and a broken one
// must put a known line in it. Expected sizes come from the pictures written in SetUp, so those
// numbers and the ones in the tests must change together. Tests that count lines clear the log
// first where earlier lines could disturb the count.
class LayoutReaderTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        writePng("sheet.png", 64, 64);
        writePng("btn.png", 80, 40);
        writePng("btn_p.png", 80, 40);
        writePng("digits.png", 100, 20);
        writePng("bar.png", 300, 16);
        writePng("bg.png", 10, 10);
        // No gem.png file is written here, so layouts reach this picture only as a frame, through
        // the "frame" key or an "image" object holding one. Its 24 x 30 is the size Image_gem must
        // take.
        addFrame("gem.png", {0, 0, 24, 30}, false, {0, 0}, {24, 30});
    }

    // The cast gives null for a node of another type as well as for a missing one, so one
    // expectation covers both name and kind. It has to be an EXPECT: gtest's fatal ASSERT macros
    // need a function that returns void.
    template <class T>
    T* get(eng::Node* root, const std::string& name) {
        auto* n = dynamic_cast<T*>(findByName(root, name));
        EXPECT_NE(n, nullptr) << name;
        return n;
    }
};

// The children leave out different keys on purpose: what one widget sets, another omits, so given
// values and per-kind defaults are both checked in a single tree.
TEST_F(LayoutReaderTest, ReadsEveryKindWithItsKeysAndDefaults) {
    writeFile("Dialog.csb", R"({ "root": {
      "kind": "Panel", "name": "panel_root", "width": 540, "height": 960, "touchable": true,
      "background": [0, 0, 0, 128],
      "children": [
        { "kind": "Node", "name": "Panel_content", "x": 270, "y": 480, "visible": false,
          "children": [
            { "kind": "Button", "name": "Button_ok", "x": -60, "y": 10, "z": 2, "tag": 7,
              "normal": "btn.png", "pressed": "btn_p.png", "enabled": false, "title": "OK" },
            { "kind": "Button", "name": "Button_close", "normal": "btn.png", "width": 120,
              "touchable": false, "scaleX": 0.5, "rotation": 90, "opacity": 100, "color": [255, 0, 0] },
            { "kind": "Image", "name": "Image_gem", "frame": "gem.png", "anchorX": 0, "anchorY": 1 },
            { "kind": "Image", "name": "Image_bg", "image": {"frame": "gem.png"}, "width": 50, "height": 60 },
            { "kind": "AtlasLabel", "name": "AtlasLabel_gold", "charMap": "digits.png",
              "itemWidth": 10, "itemHeight": 20, "startChar": "0", "text": "250" },
            { "kind": "LoadingBar", "name": "LoadingBar_count", "image": "bar.png", "percent": 40,
              "direction": "right" },
            { "kind": "Text", "name": "Text_tip", "text": "Two of each", "fontSize": 20, "align": "center" },
            { "kind": "Sprite", "name": "sprite_bg", "image": "bg.png" },
            { "kind": "Panel", "name": "panel_inner", "image": "bg.png", "width": 100, "height": 100 }
          ] } ] } })");
    eng::Node* root = eng::LayoutReader::load("Dialog.csb");
    ASSERT_NE(root, nullptr);
    // The message is evaluated only when the expectation fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(logLines().empty()) << logLines().front();

    auto* panel = get<eng::Panel>(root, "panel_root");
    // The search has to include the root itself, since the named panel is the root of the layout.
    ASSERT_EQ(panel, root);
    EXPECT_STREQ(panel->getKind(), "Panel");
    EXPECT_EQ(panel->getContentSize(), Size(540, 960));
    EXPECT_EQ(panel->getAnchorPoint(), Vec2(0, 0));
    EXPECT_TRUE(panel->isTouchEnabled());
    EXPECT_EQ(panel->getBackgroundColor().a, 128);

    eng::Node* content = findByName(root, "Panel_content");
    ASSERT_NE(content, nullptr);
    EXPECT_STREQ(content->getKind(), "Node");
    EXPECT_EQ(content->getPosition(), Vec2(270, 480));
    EXPECT_EQ(content->getAnchorPoint(), Vec2(0, 0));
    EXPECT_FALSE(content->isVisible());
    // The node is hidden by "visible": false, yet all nine children below it must still be built.
    ASSERT_EQ(content->getChildrenCount(), 9u);
    // Button_ok comes first in the layout text, so finding it at the back shows that the children
    // are ordered by z and not by their place in the file.
    EXPECT_EQ(content->getChildren().back()->getName(), "Button_ok");   // z 2 draws on top

    auto* ok = get<eng::Button>(root, "Button_ok");
    EXPECT_EQ(ok->getPosition(), Vec2(-60, 10));
    EXPECT_EQ(ok->getTag(), 7);
    EXPECT_EQ(ok->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(ok->getContentSize(), Size(80, 40));
    // No "touchable" key is given: a button takes touches by default, and "enabled": false leaves
    // that flag alone.
    EXPECT_TRUE(ok->isTouchEnabled());
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_EQ(ok->getTitleText(), "OK");
    EXPECT_EQ(ok->getPictureName(), "btn.png");   // disabled, no disabled picture: the normal one

    auto* close = get<eng::Button>(root, "Button_close");
    EXPECT_EQ(close->getContentSize(), Size(120, 40));   // the width given, the picture's height
    EXPECT_FALSE(close->isTouchEnabled());
    EXPECT_EQ(close->getScaleX(), 0.5f);
    // Only scaleX is in the layout; the other axis must stay at 1.
    EXPECT_EQ(close->getScaleY(), 1.0f);
    EXPECT_EQ(close->getRotation(), 90.0f);
    EXPECT_EQ(close->getOpacity(), 100);
    EXPECT_EQ(close->getColor(), (eng::Color3B{255, 0, 0}));

    auto* gem = get<eng::ImageView>(root, "Image_gem");
    EXPECT_STREQ(gem->getKind(), "Image");
    EXPECT_EQ(gem->getPictureName(), "gem.png");
    EXPECT_EQ(gem->getPicture().getSource(), eng::PictureSource::Frame);
    EXPECT_EQ(gem->getContentSize(), Size(24, 30));
    EXPECT_EQ(gem->getAnchorPoint(), Vec2(0, 1));
    EXPECT_FALSE(gem->isTouchEnabled());
    // With neither width nor height in the layout, the image goes on following its picture's size.
    EXPECT_TRUE(gem->isIgnoreContentAdaptWithSize());

    auto* bg = get<eng::ImageView>(root, "Image_bg");
    EXPECT_EQ(bg->getContentSize(), Size(50, 60));   // a given size switches sizeToImage off
    EXPECT_FALSE(bg->isIgnoreContentAdaptWithSize());

    auto* gold = get<eng::AtlasLabel>(root, "AtlasLabel_gold");
    EXPECT_EQ(gold->getString(), "250");
    EXPECT_EQ(gold->getPictureName(), "digits.png");
    // Three characters of 10 x 20 each: "250" is 3 * 10 = 30 wide and 20 high.
    EXPECT_EQ(gold->getContentSize(), Size(30, 20));

    auto* count = get<eng::LoadingBar>(root, "LoadingBar_count");
    EXPECT_EQ(count->getPercent(), 40);
    EXPECT_EQ(count->getDirection(), eng::LoadingBar::Direction::Right);
    // The size is that of the whole picture, 300 x 16; the 40 percent does not shrink it.
    EXPECT_EQ(count->getContentSize(), Size(300, 16));

    auto* tip = get<eng::Text>(root, "Text_tip");
    EXPECT_EQ(tip->getString(), "Two of each");
    EXPECT_EQ(tip->getFontSize(), 20);
    EXPECT_EQ(tip->getAlignment(), eng::TextAlign::Center);

    auto* sprite = get<eng::Sprite>(root, "sprite_bg");
    EXPECT_EQ(sprite->getPictureName(), "bg.png");
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.5f, 0.5f));

    auto* inner = get<eng::Panel>(root, "panel_inner");
    EXPECT_EQ(inner->getPictureName(), "bg.png");
    // Unlike a button, a panel without a "touchable" key takes no touches. panel_root is touchable
    // only because its layout says so.
    EXPECT_FALSE(inner->isTouchEnabled());
}

TEST_F(LayoutReaderTest, BuildsArmaturesAndParticleSystems) {
    // The layout refers to this armature by the name "cat" alone, so the file has to exist before
    // the layout is loaded.
    writeFile("cat.ExportJson", R"({ "name": "cat",
      "bones": [ { "name": "body", "parent": "", "displays": [ { "frame": "gem.png" } ] } ],
      "animations": [ { "name": "run", "duration": 0.5, "tracks": {} },
                      { "name": "jump", "duration": 0.5, "tracks": {} } ] })");
    writeFile("Fx.csb", R"({ "root": { "kind": "Node", "children": [
      { "kind": "Armature", "name": "armatureNode_1", "armature": "cat", "animation": 1, "loop": false,
        "x": 270, "y": 480 },
      { "kind": "Armature", "name": "armatureNode_2", "armature": "cat" },
      { "kind": "Particle", "name": "particle", "file": "missing_fx.plist" } ] } })");
    eng::Node* root = eng::LayoutReader::load("Fx.csb");
    ASSERT_NE(root, nullptr);

    auto* playing = get<eng::Armature>(root, "armatureNode_1");
    EXPECT_EQ(playing->getArmatureName(), "cat");
    // "animation" is an index counted from 0 in the file's order: run is 0 and jump is 1.
    EXPECT_EQ(playing->getCurrentAnimation(), 1);
    EXPECT_FALSE(playing->isLooping());
    EXPECT_EQ(playing->getPosition(), Vec2(270, 480));
    // Without an "animation" key nothing is started, which reads as -1.
    EXPECT_EQ(get<eng::Armature>(root, "armatureNode_2")->getCurrentAnimation(), -1);

    // A missing emitter file: the system's own log line, an empty system in place.
    auto* fx = get<eng::ParticleSystem>(root, "particle");
    EXPECT_TRUE(fx->isEmpty());
    EXPECT_EQ(logCount("missing_fx.plist"), 1);
}

TEST_F(LayoutReaderTest, BrokenLayoutsLogWhatAndWhereAndKeepWhatTheyCan) {
    struct Case {
        const char* what;
        std::string json;
        std::string log;             // expected in exactly one captured line
        int children;                // of the root; -1: no root at all
    };
    // The first two rows share one text and check both ends of the same log line: its prefix and
    // the position, where the double comma sits on the third line. A count of 0 or more means the
    // widget survives its bad key. In the row with [5, Image] the number is dropped and one child
    // remains. Unnamed widgets are numbered from 0, so 'root/1' is the second child.
    const Case cases[] = {
        {"not JSON", "{ \"root\": {\n  \"kind\": \"Node\",\n  \"x\": 1,,\n} }",
         "W layout: bad.csb: not JSON: ", -1},
        {"line of the JSON error", "{ \"root\": {\n  \"kind\": \"Node\",\n  \"x\": 1,,\n} }", "line 3)", -1},
        {"no root", "[1, 2]", "bad.csb: no \"root\" object", -1},
        {"root not an object", "{\"root\": 3}", "bad.csb: no \"root\" object", -1},
        {"a child that is not an object",
         R"({"root": {"kind": "Node", "name": "top", "children": [5, {"kind": "Image", "name": "ok"}]}})",
         "bad.csb: widget 'top': child 0 is not an object, skipped", 1},
        {"children not a list", R"({"root": {"kind": "Node", "children": {"kind": "Node"}}})",
         "bad.csb: widget 'root': key 'children' is not an array", 0},
        {"wrong value type", R"({"root": {"kind": "Node", "name": "n", "x": "ten", "y": 5}})",
         "W layout: bad.csb: widget 'n': key 'x' is not a number", 0},
        {"unnamed widgets are named by their place",
         R"({"root": {"kind": "Node", "children": [{"kind": "Node"}, {"kind": "Node", "visible": 1}]}})",
         "bad.csb: widget 'root/1': key 'visible' is not true or false", 2},
        {"a misspelt key", R"({"root": {"kind": "Image", "name": "img", "visble": false}})",
         "bad.csb: widget 'img': unknown key 'visble' (kind Image), ignored", 0},
        {"a bad picture value", R"({"root": {"kind": "Button", "name": "b", "normal": {"file": "x.png"}}})",
         "bad.csb: widget 'b': key 'normal' is not a picture", 0},
        {"a missing picture", R"({"root": {"kind": "Image", "name": "img", "image": "lost.png"}})",
         "picture 'lost.png' not found", 0},
        {"a bad colour", R"({"root": {"kind": "Node", "name": "n", "color": [1, 2]}})",
         "bad.csb: widget 'n': key 'color' is not [r, g, b]", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearLog();
        // FileUtils is one shared instance, so its reports are reset together with the log;
        // otherwise the missing-picture row could depend on what was reported before it.
        eng::FileUtils::getInstance().forgetReports();
        eng::Node* root = eng::LayoutReader::loadFromText(c.json, "bad.csb");
        EXPECT_EQ(logCount(c.log), 1);
        // Together with the count above, this shows that the expected line is the only one: a
        // single mistake must not set off further messages.
        EXPECT_EQ(logLines().size(), 1u);
        if (c.children < 0) {
            EXPECT_EQ(root, nullptr);
        } else {
            // A failed ASSERT leaves the whole test, so the remaining rows would not run; the
            // trace names the row that stopped it.
            ASSERT_NE(root, nullptr);
            EXPECT_EQ(static_cast<int>(root->getChildrenCount()), c.children);
        }
    }
}

TEST_F(LayoutReaderTest, WrongPartsFallBackToDefaults) {
    clearLog();
    eng::Node* root = eng::LayoutReader::loadFromText(R"({"root": {"kind": "Panel", "children": [
        {"kind": "Slider", "name": "s", "x": 9, "children": [{"kind": "Button", "name": "b", "normal": "btn.png"}]},
        {"kind": "Image", "name": "lost", "image": "lost.png", "x": "far", "y": 4},
        {"kind": "Image", "name": "both", "image": "btn.png", "width": 10, "sizeToImage": true}
      ]}})", "odd.csb");
    ASSERT_NE(root, nullptr);

    // An unknown kind is a plain node that keeps its place and its children.
    eng::Node* slider = findByName(root, "s");
    ASSERT_NE(slider, nullptr);
    EXPECT_STREQ(slider->getKind(), "Node");
    EXPECT_EQ(slider->getPosition(), Vec2(9, 0));
    // The search starts at the slider, not at the root, so the button must still hang below the
    // widget of unknown kind.
    EXPECT_NE(get<eng::Button>(slider, "b"), nullptr);
    EXPECT_EQ(logCount("odd.csb: widget 's': unknown kind 'Slider', built a plain Node"), 1);

    // A missing picture leaves the widget, sized 0; a bad x leaves x at 0, the y still reads.
    auto* lost = get<eng::ImageView>(root, "lost");
    EXPECT_EQ(lost->getContentSize(), Size(0, 0));
    EXPECT_EQ(lost->getPosition(), Vec2(0, 4));

    // sizeToImage said outright beats a given width.
    EXPECT_EQ(get<eng::ImageView>(root, "both")->getContentSize(), Size(80, 40));
    // One line names both keys, although the layout gives only a width.
    EXPECT_EQ(logCount("odd.csb: widget 'both': keys 'width' and 'height' ignored"), 1);
}

TEST_F(LayoutReaderTest, MissingFilesAndDeepNestingGiveSafeResults) {
    EXPECT_EQ(eng::LayoutReader::load("NoSuchLayout.csb"), nullptr);
    EXPECT_EQ(logCount("NoSuchLayout.csb"), 1);

    // Builds 200 nodes, each inside the one before, around one innermost node: 200 levels below
    // the root, far past the limit of 64.
    std::string deep;
    for (int i = 0; i < 200; ++i) deep += R"({"kind": "Node", "children": [)";
    deep += R"({"kind": "Node"})";
    for (int i = 0; i < 200; ++i) deep += "]}";
    clearLog();
    eng::Node* root = eng::LayoutReader::loadFromText(R"({"root": )" + deep + "}", "deep.csb");
    ASSERT_NE(root, nullptr);
    int depth = 0;
    // Each node has at most one child here, so following the first child walks the whole chain.
    // The count is of steps below the root: 64 steps mean 65 nodes.
    for (eng::Node* n = root; n->getChildrenCount() > 0; n = n->getChildren().front()) ++depth;
    EXPECT_EQ(depth, 64);
    // The cut is reported once, not once for each of the 136 levels left out.
    EXPECT_EQ(logCount("nested deeper than 64"), 1);
}
