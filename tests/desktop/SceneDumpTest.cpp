// Scene dumps as JSON, and the widget lookup behind a script's "click NAME".
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <map>
#include <string>

#include "desktop/SceneDump.h"
#include "engine/actions/Action.h"
#include "engine/notify/NotificationCenter.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Panel.h"
#include "engine/ui/Text.h"
#include "tests/support/GameFixture.h"

namespace {

using SceneDumpTest = GameTest;

const rapidjson::Value& child(const rapidjson::Value& node, rapidjson::SizeType i) {
    return node["children"][i];
}

TEST_F(SceneDumpTest, EveryNodeWithItsStatePictureAndText) {
    eng::Scene* scene = runScene();
    eng::Layer* menu = eng::Layer::create();
    scene->addChild(menu, 0, "MainLayer");
    eng::ImageView* bg = eng::ImageView::create("bg_menu.png");
    bg->setName("img_bg");
    bg->setPosition(10.123456f, -4.5f);
    bg->setScale(0.5f, 2.0f);
    bg->setOpacity(128);
    bg->setVisible(false);
    menu->addChild(bg);
    eng::Button* ok = eng::Button::create("btn_ok.png", "btn_ok_p.png");
    ok->setName("btn_ok");
    ok->setTitleText("OK");
    menu->addChild(ok);
    eng::Button* off = eng::Button::create("btn_x.png");
    off->setName("btn_x");
    off->setEnabled(false);
    menu->addChild(off);
    eng::Text* tip = eng::Text::create("Two of each prop");
    tip->setName("Text_tip");
    menu->addChild(tip, -1);   // drawn first, so dumped first
    eng::Sprite* cat = eng::Sprite::create("img_prop_1.png");
    cat->setName("cat");
    scene->addChild(cat);

    rapidjson::Document doc;
    const std::string text = dumpScene(nullptr, 42);
    ASSERT_FALSE(doc.Parse(text.c_str()).HasParseError()) << text;
    EXPECT_EQ(doc["frame"].GetUint64(), 42u);
    const rapidjson::Value& root = doc["scene"];
    EXPECT_STREQ(root["kind"].GetString(), "Scene");
    EXPECT_EQ(root["width"].GetInt(), 540);
    ASSERT_EQ(root["children"].Size(), 2u);

    const rapidjson::Value& layer = child(root, 0);
    EXPECT_STREQ(layer["name"].GetString(), "MainLayer");
    EXPECT_STREQ(layer["kind"].GetString(), "Layer");
    ASSERT_EQ(layer["children"].Size(), 4u);
    const char* keys[] = {"name", "kind", "visible", "touchable", "x", "y", "width", "height",
                          "scaleX", "scaleY", "opacity", "children"};
    for (const rapidjson::Value& n : layer["children"].GetArray()) {
        for (const char* key : keys) EXPECT_TRUE(n.HasMember(key)) << n["name"].GetString() << " " << key;
    }

    const rapidjson::Value& t = child(layer, 0);
    EXPECT_STREQ(t["name"].GetString(), "Text_tip");
    EXPECT_STREQ(t["kind"].GetString(), "Text");
    EXPECT_STREQ(t["text"].GetString(), "Two of each prop");
    EXPECT_FALSE(t.HasMember("picture"));

    const rapidjson::Value& img = child(layer, 1);
    EXPECT_STREQ(img["kind"].GetString(), "Image");
    EXPECT_FALSE(img["visible"].GetBool());
    EXPECT_FALSE(img["touchable"].GetBool());
    EXPECT_DOUBLE_EQ(img["x"].GetDouble(), 10.123);   // three decimals
    EXPECT_DOUBLE_EQ(img["y"].GetDouble(), -4.5);
    EXPECT_DOUBLE_EQ(img["scaleX"].GetDouble(), 0.5);
    EXPECT_EQ(img["scaleY"].GetInt(), 2);
    EXPECT_EQ(img["opacity"].GetInt(), 128);
    EXPECT_STREQ(img["picture"].GetString(), "bg_menu.png");
    EXPECT_FALSE(img.HasMember("text"));

    const rapidjson::Value& button = child(layer, 2);
    EXPECT_STREQ(button["kind"].GetString(), "Button");
    EXPECT_TRUE(button["touchable"].GetBool());
    EXPECT_STREQ(button["picture"].GetString(), "btn_ok.png");
    EXPECT_STREQ(button["text"].GetString(), "OK");
    EXPECT_FALSE(child(layer, 3)["touchable"].GetBool());   // disabled

    const rapidjson::Value& sprite = child(root, 1);
    EXPECT_STREQ(sprite["kind"].GetString(), "Sprite");
    EXPECT_STREQ(sprite["picture"].GetString(), "img_prop_1.png");
    EXPECT_FALSE(sprite["touchable"].GetBool());

    eng::Director::getInstance().reset();
    ASSERT_FALSE(doc.Parse(dumpScene(nullptr, 0).c_str()).HasParseError());
    EXPECT_TRUE(doc["scene"].IsNull());
}

// The figures a soak samples: what each count follows, and nothing that was taken away.
TEST_F(SceneDumpTest, StatsCountWhatIsLiveNow) {
    eng::Scene* scene = runScene();
    eng::Layer* layer = eng::Layer::create();
    scene->addChild(layer);
    layer->addChild(eng::Node::create());
    auto stats = [] {
        rapidjson::Document doc;
        doc.Parse(dumpScene(nullptr, 1).c_str());
        std::map<std::string, long long> out;
        for (const auto& m : doc["stats"].GetObject()) out[m.name.GetString()] = m.value.GetInt64();
        return out;
    };
    const std::map<std::string, long long> before = stats();
    EXPECT_EQ(before.at("nodes"), 3);
    layer->scheduleOnce([](float) {}, 5, "later");
    layer->scheduleUpdate();
    layer->runAction(eng::DelayTime::create(3));
    eng::NotificationCenter::getInstance().addObserver(layer, "SOAK", [](eng::Ref*) {});
    std::map<std::string, long long> now = stats();
    EXPECT_EQ(now.at("timers"), before.at("timers") + 1);
    EXPECT_EQ(now.at("updates"), before.at("updates") + 1);
    EXPECT_EQ(now.at("actions"), before.at("actions") + 1);
    EXPECT_EQ(now.at("observers"), before.at("observers") + 1);
    layer->unscheduleAllCallbacks();
    layer->stopAllActions();
    eng::NotificationCenter::getInstance().removeAllObservers(layer);
    layer->removeAllChildren();
    now = stats();
    for (const char* key : {"timers", "updates", "actions", "observers"}) EXPECT_EQ(now.at(key), before.at(key)) << key;
    EXPECT_EQ(now.at("nodes"), 2);
}

// "touchable" says whether a touch at the widget's centre reaches it now: the widget's
// own test, and nothing drawn above it that takes the touch first.
TEST_F(SceneDumpTest, TouchableIsWhatATouchThereReachesNow) {
    eng::Scene* scene = runScene();
    struct Case {
        const char* name;
        void (*apply)(eng::Node* parent, eng::Button* button);
        bool touchable;
        enum { kOpen, kUnderAPanelTakingTouches, kUnderAPanelTakingNone } over = kOpen;
    };
    // A panel over the button, as a dialog lays its own over what is under it.
    auto cover = [](eng::Node* parent, eng::Button* button, bool takesTouches) {
        eng::Panel* panel = eng::Panel::create();
        panel->setContentSize(eng::Size(540, 110));
        panel->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        panel->setPosition(button->getPosition());
        panel->setTouchEnabled(takesTouches);
        parent->addChild(panel);
    };
    const Case cases[] = {
        {"shown", [](eng::Node*, eng::Button*) {}, true},
        {"in a hidden parent", [](eng::Node* parent, eng::Button*) { parent->setVisible(false); }, false},
        {"hidden itself", [](eng::Node*, eng::Button* b) { b->setVisible(false); }, false},
        {"disabled", [](eng::Node*, eng::Button* b) { b->setEnabled(false); }, false},
        {"not touch-enabled", [](eng::Node*, eng::Button* b) { b->setTouchEnabled(false); }, false},
        {"in a dialog before its pop-in", [](eng::Node* parent, eng::Button*) { parent->setScale(0); }, false},
        {"see-through", [](eng::Node* parent, eng::Button*) { parent->setOpacity(0); }, true},
        {"under a dialog", nullptr, false, Case::kUnderAPanelTakingTouches},
        {"under a panel that takes no touches", nullptr, true, Case::kUnderAPanelTakingNone},
    };
    for (const Case& c : cases) {
        eng::Node* dialog = eng::Node::create();
        scene->addChild(dialog, 0, c.name);
        eng::Button* button = eng::Button::create("btn_start.png");
        button->setName("btn");
        button->setPosition(270, 55 + 110 * static_cast<float>(&c - cases));   // one row each
        dialog->addChild(button);
        if (c.apply) c.apply(dialog, button);
        if (c.over != Case::kOpen) cover(dialog, button, c.over == Case::kUnderAPanelTakingTouches);
    }
    rapidjson::Document doc;
    const std::string text = dumpScene(nullptr, 1);
    ASSERT_FALSE(doc.Parse(text.c_str()).HasParseError()) << text;
    const rapidjson::Value& dialogs = doc["scene"]["children"];
    ASSERT_EQ(dialogs.Size(), std::size(cases));
    for (rapidjson::SizeType i = 0; i < dialogs.Size(); ++i) {
        EXPECT_STREQ(dialogs[i]["name"].GetString(), cases[i].name);
        EXPECT_EQ(child(dialogs[i], 0)["touchable"].GetBool(), cases[i].touchable) << cases[i].name;
    }
}

TEST_F(SceneDumpTest, ClickFindsTheTopmostVisibleWidgetOfThatName) {
    eng::Scene* scene = runScene();
    auto panel = [](const char* name) {
        eng::Panel* p = eng::Panel::create();
        p->setName(name);
        return p;
    };
    eng::Node* low = eng::Node::create();
    eng::Node* mid = eng::Node::create();
    eng::Node* high = eng::Node::create();
    scene->addChild(mid, 0);
    scene->addChild(low, -1);
    scene->addChild(high, 5);
    eng::Panel* lowOk = panel("ok");
    low->addChild(lowOk);
    eng::Panel* midOk = panel("ok");
    mid->addChild(midOk);
    eng::Panel* highOk = panel("ok");
    high->addChild(highOk);
    eng::Node* plain = eng::Node::create();   // not a widget: never clicked
    scene->addChild(plain, 9, "ok");
    eng::Panel* hiddenParent = panel("dialog");
    hiddenParent->setVisible(false);
    scene->addChild(hiddenParent, 8);
    hiddenParent->addChild(panel("ok"));

    EXPECT_EQ(findTopmostWidget(scene, "ok"), highOk);
    highOk->setVisible(false);
    EXPECT_EQ(findTopmostWidget(scene, "ok"), midOk);
    mid->setVisible(false);
    EXPECT_EQ(findTopmostWidget(scene, "ok"), lowOk);
    EXPECT_EQ(findTopmostWidget(scene, "cancel"), nullptr);
    EXPECT_EQ(findTopmostWidget(nullptr, "ok"), nullptr);

    // A widget is drawn after its children below zero and before the others.
    eng::Panel* outer = panel("same");
    scene->addChild(outer, 20);
    eng::Panel* under = panel("same");
    outer->addChild(under, -1);
    EXPECT_EQ(findTopmostWidget(scene, "same"), outer);
    eng::Panel* over = panel("same");
    outer->addChild(over, 1);
    EXPECT_EQ(findTopmostWidget(scene, "same"), over);
}

TEST_F(SceneDumpTest, ClickPointIsTheCentreInDesignUnits) {
    eng::Scene* scene = runScene();
    eng::Layer* layer = eng::Layer::create();
    layer->setPosition(10, 20);
    layer->setScale(2);
    scene->addChild(layer);
    eng::Panel* box = eng::Panel::create();   // anchored at its bottom-left corner
    box->setContentSize({100, 40});
    box->setPosition(50, 60);
    layer->addChild(box);
    const eng::Vec2 centre = worldCentre(box);
    EXPECT_FLOAT_EQ(centre.x, 10 + 2 * (50 + 50));
    EXPECT_FLOAT_EQ(centre.y, 20 + 2 * (60 + 20));
}

}  // namespace
