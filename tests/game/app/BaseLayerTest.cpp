// The dialog base: the build order, touches that pass through dialogs, and the
// black overlay.
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "tests/support/AppFixture.h"

namespace {

// Records what its hooks see and the touches it hears, into a shared log.
class ProbeLayer : public BaseLayer {
public:
    static ProbeLayer* create(const char* name, std::vector<std::string>* log) {
        auto* layer = new ProbeLayer();
        layer->log = log;
        return makeNamed(layer, name);
    }
    void initData() override { value = 7; }
    void initUI() override { seenByInitUI = value; }
    bool onTouchBegan(eng::Touch* t) override {
        log->push_back(getName());
        return BaseLayer::onTouchBegan(t);
    }
    int value = 0;
    int seenByInitUI = -1;
    std::vector<std::string>* log = nullptr;
};

}  // namespace

class BaseLayerTest : public AppTest {};

TEST_F(BaseLayerTest, DataBeforeInterfaceAndTouchesPassThroughDialogs) {
    std::vector<std::string> heard;
    eng::Scene* scene = runScene();
    ProbeLayer* below = ProbeLayer::create("below", &heard);
    ProbeLayer* dialog = ProbeLayer::create("dialog", &heard);
    EXPECT_EQ(below->seenByInitUI, 7);
    EXPECT_EQ(below->getVisibleSize(), eng::Size(540, 960));
    scene->addChild(below);
    scene->addChild(dialog);
    eng::Button* ok = eng::Button::create("btn_ok.png");   // the dialog's only widget
    ok->setPosition(270, 480);
    dialog->addChild(ok);

    tapAt(eng::Vec2(40, 40));      // outside the widget: every layer hears it, topmost first
    EXPECT_EQ(heard, (std::vector<std::string>{"dialog", "below"}));
    heard.clear();
    tapAt(eng::Vec2(270, 480));    // on the widget: it takes the touch
    EXPECT_TRUE(heard.empty());
}

TEST_F(BaseLayerTest, BlackOverlayShieldsItsRectangleForHalfASecond) {
    eng::Scene* scene = runScene();
    BaseLayer* layer = BaseLayer::createLayer();
    EXPECT_EQ(layer->getName(), "BaseLayer");
    scene->addChild(layer);
    int inside = 0, outside = 0;
    eng::Button* a = eng::Button::create("btn_x.png");
    a->setPosition(100, 100);
    a->addClickEventListener([&](eng::Node*) { ++inside; });
    eng::Button* b = eng::Button::create("btn_x.png");
    b->setPosition(510, 930);      // beyond 480 x 800
    b->addClickEventListener([&](eng::Node*) { ++outside; });
    layer->addChild(a);
    layer->addChild(b);

    layer->showBlackLayer();
    const std::size_t withOverlay = layer->getChildrenCount();
    tap(a);
    tap(b);
    EXPECT_EQ(inside, 0);
    EXPECT_EQ(outside, 1);

    step(30);                      // the fade's first frame, then 29 of its 30
    EXPECT_EQ(layer->getChildrenCount(), withOverlay);
    step();
    EXPECT_EQ(layer->getChildrenCount(), withOverlay - 1);
    tap(a);
    EXPECT_EQ(inside, 1);
}
