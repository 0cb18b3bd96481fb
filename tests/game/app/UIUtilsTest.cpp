// The UI helpers on the real engine: lookups in a tree, button wiring, the dialog
// pop-in and pop-out, the shake, armatures, particles and the JSON readers.
#include <gtest/gtest.h>

#include "engine/actions/Action.h"
#include "engine/armature/Armature.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "tests/support/AppFixture.h"

namespace {

eng::Node* named(const char* name, int tag = -1) {
    eng::Node* n = eng::Node::create();
    n->setName(name);
    n->setTag(tag);
    return n;
}

}  // namespace

class UIUtilsTest : public AppTest {};

TEST_F(UIUtilsTest, SeekNodeByNameIsPreOrderFirstMatch) {
    // root -> a "dup" (-> c "x"), b "x" (-> d "dup"), e "e"; c and e share tag 2.
    eng::Scene* scene = runScene();
    eng::Node* root = named("root");
    eng::Node* a = named("dup", 1);
    eng::Node* c = named("x", 2);
    eng::Node* b = named("x", 3);
    eng::Node* d = named("dup", 4);
    eng::Node* e = named("e", 2);
    scene->addChild(root);
    root->addChild(a);
    a->addChild(c);
    root->addChild(b);
    b->addChild(d);
    root->addChild(e);

    struct Case { const char* name; eng::Node* expected; };
    for (const Case& k : {Case{"root", root}, Case{"dup", a}, Case{"x", c}, Case{"e", e}, Case{"nope", nullptr},
                          Case{"X", nullptr}}) {
        EXPECT_EQ(UIUtils::seekNodeByName(root, k.name), k.expected) << k.name;
    }
    // The root's own name wins over its children's.
    EXPECT_EQ(UIUtils::seekNodeByName(a, "dup"), a);
    EXPECT_EQ(UIUtils::seekNodeByName(nullptr, "root"), nullptr);
    EXPECT_EQ(UIUtils::seekNodeByTag(root, 2), c);
    EXPECT_EQ(UIUtils::seekNodeByTag(root, 4), d);
}

TEST_F(UIUtilsTest, ButtonWiringAndMissingWidgets) {
    eng::Scene* scene = runScene();
    eng::Node* root = named("root");
    scene->addChild(root);
    eng::Button* ok = eng::Button::create("btn_ok.png");
    ok->setName("ok");
    ok->setPosition(100, 100);
    root->addChild(ok);
    eng::ImageView* picture = eng::ImageView::create("logo.png");
    picture->setName("pic");
    root->addChild(picture);

    std::vector<eng::Node*> clicks;
    std::vector<eng::TouchEventType> phases;
    EXPECT_EQ(UIUtils::initButtonClick(root, "ok", [&](eng::Node* s) { clicks.push_back(s); }), ok);
    tap(ok);
    EXPECT_EQ(clicks, std::vector<eng::Node*>{ok});

    EXPECT_EQ(UIUtils::initButtonTouch(root, "ok", [&](eng::Node*, eng::TouchEventType t) { phases.push_back(t); }),
              ok);
    tap(ok);
    EXPECT_EQ(phases, (std::vector<eng::TouchEventType>{eng::TouchEventType::Began, eng::TouchEventType::Ended}));

    clearLog();
    EXPECT_EQ(UIUtils::initButtonClick(root, "missing", [](eng::Node*) {}), nullptr);
    EXPECT_EQ(UIUtils::initButtonTouch(root, "pic", [](eng::Node*, eng::TouchEventType) {}), nullptr);
    EXPECT_EQ(logCount("no widget 'missing'"), 1);
    EXPECT_EQ(logCount("'pic' is a Image, not a Button"), 1);

    EXPECT_EQ(UIUtils::seekWidget<eng::ImageView>(root, "pic", "Test.csb", "Image"), picture);
    EXPECT_EQ(UIUtils::seekWidget<eng::Button>(root, "pic", "Test.csb", "Button"), nullptr);
    EXPECT_EQ(UIUtils::seekWidget<eng::Button>(root, "gone", "Test.csb", "Button"), nullptr);
    EXPECT_EQ(logCount("Test.csb: no Button 'pic'"), 1);
    EXPECT_EQ(logCount("Test.csb: no Button 'gone'"), 1);
}

TEST_F(UIUtilsTest, ShowAndHideDialogPopTheDirectChild) {
    eng::Scene* scene = runScene();
    eng::Node* root = named("panel_about");
    eng::Node* card = named("img_about");
    root->addChild(card);
    scene->addChild(root);
    root->setVisible(false);
    card->setVisible(false);

    UIUtils::showDialog(root, "img_about", 0.2f);
    EXPECT_TRUE(root->isVisible());
    EXPECT_TRUE(card->isVisible());
    EXPECT_EQ(card->getScale(), 0.0f);
    float peak = 0;
    for (int i = 0; i < 13; ++i) {   // the first frame applies the start, 12 more make 0.2 s
        step();
        peak = std::max(peak, card->getScale());
    }
    EXPECT_GT(peak, 1.0f);                 // back-out overshoots, then settles
    EXPECT_FLOAT_EQ(card->getScale(), 1.0f);

    // Showing it again while it is shown starts from 0 again.
    UIUtils::showDialog(root, "img_about", 0.2f);
    EXPECT_EQ(card->getScale(), 0.0f);
    step(13);

    UIUtils::hideDialog(root, "img_about", 0.2f);
    step(12);
    EXPECT_TRUE(root->isVisible());
    step();
    EXPECT_FALSE(root->isVisible());
    EXPECT_TRUE(card->isVisible());        // ready at scale 0 for the next showDialog
    EXPECT_EQ(card->getScale(), 0.0f);

    // Only direct children count.
    eng::Node* deep = named("deep");
    card->addChild(deep);
    clearLog();
    UIUtils::showDialog(root, "deep", 0.2f);
    EXPECT_EQ(logCount("has no direct child 'deep'"), 1);
    EXPECT_FALSE(root->isVisible());
}

TEST_F(UIUtilsTest, ShakeWobblesAndEndsOnTheRestScale) {
    eng::Scene* scene = runScene();
    eng::Node* logo = named("img_logo");
    scene->addChild(logo);
    logo->runAction(eng::MoveBy::create(10.0f, eng::Vec2(100, 0)));   // stopped by the shake

    UIUtils::showShakeAction(logo, 0.8f, false);
    step(13);   // first step at progress 0, then 12 frames: 0.2 s
    EXPECT_FLOAT_EQ(logo->getScaleX(), 0.77f);
    EXPECT_FLOAT_EQ(logo->getScaleY(), 0.83f);
    step(24);   // 0.6 s
    EXPECT_FLOAT_EQ(logo->getScaleX(), 0.83f);
    EXPECT_FLOAT_EQ(logo->getScaleY(), 0.77f);
    step(60);   // past 1.6 s
    EXPECT_EQ(logo->getScaleX(), 0.8f);
    EXPECT_EQ(logo->getScaleY(), 0.8f);
    EXPECT_EQ(logo->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(logo->getPositionX(), 0.0f);

    UIUtils::showShakeAction(logo, 1.0f, true);
    step(200);
    EXPECT_EQ(logo->getNumberOfRunningActions(), 1u);   // for ever
}

TEST_F(UIUtilsTest, ArmatureParticleAndScene) {
    eng::Scene* scene = runScene();
    eng::Armature* cat = UIUtils::getArmature("renzhe");
    EXPECT_GT(cat->getAnimationCount(), 0);
    EXPECT_GT(UIUtils::getArmature("renzhe")->getBoneNames().size(), 0u);   // a loaded file again

    eng::ParticleSystem* sparks = UIUtils::playParticle("sui.plist", eng::Vec2(40, 60), scene);
    EXPECT_EQ(sparks->getParent(), scene);
    EXPECT_EQ(sparks->getPosition(), eng::Vec2(40, 60));

    eng::Layer* layer = eng::Layer::create();
    eng::Scene* holder = UIUtils::createScene(layer);
    EXPECT_EQ(layer->getParent(), holder);
    EXPECT_EQ(layer->getName(), "MyLayer");
}

TEST_F(UIUtilsTest, JsonLookups) {
    useAssetFiles({
        {"ui/data.json", R"([{"n": 7, "s": "seven", "f": 1.5}, 3, {"n": -2}])"},
        {"ui/object.json", R"({"n": 1})"},
        {"ui/broken.json", R"([{"n": 1}, )"},
    });
    struct Case { const char* file; int index; const char* key; int number; const char* text; };
    const Case cases[] = {
        {"data.json", 1, "n", 7, ""},
        {"data.json", 1, "s", 0, "seven"},
        {"data.json", 3, "n", -2, ""},
        {"data.json", 1, "f", 0, ""},         // not an integer
        {"data.json", 1, "missing", 0, ""},
        {"data.json", 2, "n", 0, ""},         // not an object
        {"data.json", 4, "n", 0, ""},         // past the end
        {"data.json", 0, "n", 0, ""},         // the index counts from 1: nothing before the array
        {"data.json", -1, "n", 0, ""},
        {"object.json", 1, "n", 0, ""},       // the root is not an array
        {"broken.json", 1, "n", 0, "???"},
        {"absent.json", 1, "n", 0, "???"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.file) + " " + std::to_string(k.index) + " " + k.key);
        clearLog();
        EXPECT_EQ(UIUtils::getJsonIntData(k.file, k.index, k.key), k.number);
        EXPECT_EQ(UIUtils::getJsonStringData(k.file, k.index, k.key), k.text);
        // Every lookup that finds nothing says so in one line; a missing file is named
        // once, however often it is asked for.
        const bool foundInt = k.number != 0, foundText = std::string(k.text) != "" && std::string(k.text) != "???";
        const int lines = std::string(k.file) == "absent.json" ? 1 : (foundInt ? 0 : 1) + (foundText ? 0 : 1);
        EXPECT_EQ(static_cast<int>(logLines().size()), lines);
    }
}
