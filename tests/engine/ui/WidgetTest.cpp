// Widgets: the touch phases and the tap of a button, which touches a widget claims
// and swallows, the pictures each state shows, sizes that follow pictures and
// texts, and how pictures, glyphs and bars are cut out of their textures.
#include <SDL.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/platform/sdl/SdlRenderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/AtlasLabel.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Panel.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiFixture.h"

using eng::TouchEventType;
using eng::TouchPhase;
using eng::Vec2;

namespace {

// Sends one phase as finger 1 to the running director's dispatcher, the same way in for every
// widget under test. Tests that need two fingers at once define their own helper that takes the
// id.
void touch(TouchPhase phase, Vec2 at) {
    eng::Director::getInstance().getEventDispatcher().dispatchTouch(phase, 1, at);
}

// Turns the enum into text so that the recorded order can be compared as a list of strings and a
// failing test prints readable words. The "?" is reached only by a value outside the four cases.
const char* name(TouchEventType t) {
    switch (t) {
        case TouchEventType::Began: return "began";
        case TouchEventType::Moved: return "moved";
        case TouchEventType::Ended: return "ended";
        case TouchEventType::Canceled: return "canceled";
    }
    return "?";
}

}  // namespace

// The fixture counts from both sides of a touch: events_ and clicks_ record what the button
// reported, belowBegan_ records what got past it to the layer underneath. The three only grow, so
// a test that runs several sequences resets them between runs.
class WidgetTest : public UiTest {
public:   // the case tables build their scenes through these
    void SetUp() override {
        // The base set-up comes first, as the pictures are written into the asset root and the
        // scene needs a running engine. All three pictures are 100 × 60, so a change of state
        // never changes the rectangle a touch is tested against.
        UiTest::SetUp();
        writePng("n.png", 100, 60);
        writePng("p.png", 100, 60);
        writePng("d.png", 100, 60);
        scene_ = runScene();
        addBelow();
    }

    // A layer underneath that hears every touch nothing above it swallowed.
    void addBelow() {
        // The layer must be added before the widgets of a test so that they lie above it. A test
        // that empties the scene removes it too and has to call this again.
        eng::Layer* below = eng::Layer::create();
        scene_->addChild(below);
        eng::TouchListener* l = eng::TouchListener::create();
        // Counts beginnings only. Returning true claims the touch, as a listener that takes part
        // in it would.
        l->onTouchBegan = [this](eng::Touch*) {
            ++belowBegan_;
            return true;
        };
        eng::Director::getInstance().getEventDispatcher().addListener(l, below);
    }

    // A 100 × 60 button centred on (200, 300): it covers x 150..250, y 270..330.
    eng::Button* addButton(eng::Node* parent = nullptr) {
        // The scene or the given parent keeps the button; the returned pointer is for further
        // set-up. Its picture gives it the 100 × 60 size.
        eng::Button* b = eng::Button::create("n.png", "p.png", "d.png");
        b->setPosition(200, 300);
        // A widget holds one touch handler and one click handler: a test that sets its own
        // replaces these, and events_ or clicks_ then stay untouched unless the new handler fills
        // them.
        b->addTouchEventListener([this](eng::Node*, TouchEventType t) { events_.push_back(name(t)); });
        b->addClickEventListener([this](eng::Node*) { ++clicks_; });
        (parent ? parent : scene_)->addChild(b);
        return b;
    }

    // The button in a parent moved to (100, 400), scaled 2 and turned 90°: its
    // rectangle lands on x 40..160, y 300..500 in the world.
    eng::Button* addTurnedButton() {
        // Around the parent's origin the button spans x -50..50, y -30..30. Scale 2 makes that
        // ±100 and ±60, the quarter turn swaps the two, and the move to (100, 400) gives x 100 ±
        // 60 and y 400 ± 100.
        eng::Node* parent = eng::Node::create();
        parent->setPosition(100, 400);
        parent->setScale(2);
        parent->setRotation(90);
        scene_->addChild(parent);
        eng::Button* b = addButton(parent);
        // Replaces the (200, 300) that addButton set, so that the button's centre sits on the
        // parent's origin, the point it is scaled and turned about.
        b->setPosition(0, 0);
        return b;
    }

    eng::Scene* scene_ = nullptr;
    int belowBegan_ = 0;
    std::vector<std::string> events_;
    int clicks_ = 0;
};

TEST_F(WidgetTest, ButtonReportsPhasesAndClicksOnceOnlyWhenReleasedOverIt) {
    struct Step {
        TouchPhase phase;
        Vec2 at;
    };
    // inEdge lies one unit inside the right and top edges (250 and 330). out keeps the height of
    // in and is 150 past the right edge.
    const Vec2 in{200, 300}, inEdge{249, 329}, out{400, 300};
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<std::string> events;
        int clicks;
    };
    // The place of the release decides the last event, not the path to it: moves are still
    // reported while the finger is off the button, and coming back makes the release a click
    // again. A touch that began elsewhere was never the button's, so nothing is reported for it.
    const Case cases[] = {
        {"tap", {{TouchPhase::Began, in}, {TouchPhase::Ended, in}}, {"began", "ended"}, 1},
        {"drag inside", {{TouchPhase::Began, in}, {TouchPhase::Moved, inEdge}, {TouchPhase::Ended, inEdge}},
         {"began", "moved", "ended"}, 1},
        {"drag off, release outside",
         {{TouchPhase::Began, in}, {TouchPhase::Moved, out}, {TouchPhase::Ended, out}},
         {"began", "moved", "canceled"}, 0},
        {"drag off and back",
         {{TouchPhase::Began, in}, {TouchPhase::Moved, out}, {TouchPhase::Moved, in}, {TouchPhase::Ended, in}},
         {"began", "moved", "moved", "ended"}, 1},
        {"release outside without a move", {{TouchPhase::Began, in}, {TouchPhase::Ended, out}},
         {"began", "canceled"}, 0},
        {"cancelled by the system", {{TouchPhase::Began, in}, {TouchPhase::Cancelled, in}},
         {"began", "canceled"}, 0},
        {"begins outside, released over it", {{TouchPhase::Began, out}, {TouchPhase::Ended, in}}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new button for each case, removed at the end of the pass, so that no state of an
        // earlier sequence carries over and two buttons never lie on top of each other.
        eng::Button* b = addButton();
        events_.clear();
        clicks_ = 0;
        for (const Step& s : c.steps) touch(s.phase, s.at);
        EXPECT_EQ(events_, c.events);
        EXPECT_EQ(clicks_, c.clicks);
        // However the sequence ended, the button must not stay in its pressed look, also after a
        // cancel or a release outside.
        EXPECT_FALSE(b->isHighlighted());
        b->removeFromParent();
    }
}

TEST_F(WidgetTest, PressedPictureFollowsTheTouchWhileHeld) {
    eng::Button* b = addButton();
    EXPECT_EQ(b->getPictureName(), "n.png");
    touch(TouchPhase::Began, {200, 300});
    EXPECT_EQ(b->getPictureName(), "p.png");
    touch(TouchPhase::Moved, {400, 300});
    EXPECT_EQ(b->getPictureName(), "n.png");
    // (210, 290) is another point inside x 150..250, y 270..330: returning anywhere over the
    // button presses it again, not just at the point where the touch began.
    touch(TouchPhase::Moved, {210, 290});
    EXPECT_EQ(b->getPictureName(), "p.png");
    touch(TouchPhase::Ended, {210, 290});
    EXPECT_EQ(b->getPictureName(), "n.png");
}

TEST_F(WidgetTest, OnlyAWidgetThatCanTakeTheTouchClaimsAndSwallowsIt) {
    struct Case {
        const char* what;
        // Each case builds its scene through a function that is called inside the loop, after the
        // previous case's nodes are gone. The fixture is passed in because the lambdas capture
        // nothing.
        std::function<void(WidgetTest*)> build;
        Vec2 at;
        bool swallowed;
    };
    // Some points are picked to catch a wrong transform. (50, 30) is the middle of the button's
    // own 100 × 60 rectangle, so a zero scale treated as no transform would hit it. With the
    // parent scaled but not turned, the button would cover x 0..200, y 340..460: that holds (180,
    // 420) but not (60, 480), the reverse of the right answer.
    const Case cases[] = {
        {"button hit", [](WidgetTest* t) { t->addButton(); }, {200, 300}, true},
        {"button hit on its corner", [](WidgetTest* t) { t->addButton(); }, {150, 270}, true},
        {"button missed", [](WidgetTest* t) { t->addButton(); }, {260, 300}, false},
        {"button disabled", [](WidgetTest* t) { t->addButton()->setEnabled(false); }, {200, 300}, false},
        {"button touch-disabled", [](WidgetTest* t) { t->addButton()->setTouchEnabled(false); }, {200, 300},
         false},
        {"button under a hidden parent",
         [](WidgetTest* t) {
             eng::Node* parent = eng::Node::create();
             t->scene_->addChild(parent);
             t->addButton(parent);
             // Only the parent is hidden and the button's own flag stays on, so the widget has to
             // look at its ancestors as well.
             parent->setVisible(false);
         },
         {200, 300}, false},
        {"dimmed button still takes touches", [](WidgetTest* t) { t->addButton()->setBright(false); },
         {200, 300}, true},
        // A dialog about to pop in (scale 0) covers no point, also none of its own rectangle.
        {"button scaled to nothing", [](WidgetTest* t) { t->addButton()->setScale(0); }, {50, 30}, false},
        {"button inside a moved, scaled, turned parent", [](WidgetTest* t) { t->addTurnedButton(); }, {60, 480},
         true},
        {"same parent, a point the unturned button would cover", [](WidgetTest* t) { t->addTurnedButton(); },
         {180, 420}, false},
        {"touch-enabled panel",
         [](WidgetTest* t) {
             eng::Panel* p = eng::Panel::create();
             // With no position set, the panel is expected to cover x 0..480, y 0..800, from its
             // lower left corner. The hit at (470, 790) would miss if the panel were centred on
             // its position.
             p->setContentSize({480, 800});
             p->setTouchEnabled(true);
             t->scene_->addChild(p);
         },
         {470, 790}, true},
        {"touch-enabled panel, outside it",
         [](WidgetTest* t) {
             eng::Panel* p = eng::Panel::create();
             // The same panel as in the case before; (500, 900) is beyond both its right edge and
             // its top.
             p->setContentSize({480, 800});
             p->setTouchEnabled(true);
             t->scene_->addChild(p);
         },
         {500, 900}, false},
        {"panel that is not touch-enabled",
         [](WidgetTest* t) {
             eng::Panel* p = eng::Panel::create();
             // The point (200, 300) is well inside this panel, so only the missing touch flag can
             // let the touch through.
             p->setContentSize({540, 960});
             t->scene_->addChild(p);
         },
         {200, 300}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // This drops the listening layer along with the last case's widgets, so it is added again,
        // and before build runs, to end up beneath them.
        scene_->removeAllChildren();
        addBelow();
        c.build(this);
        belowBegan_ = 0;
        touch(TouchPhase::Began, c.at);
        // The release ends the touch, so finger 1 is free for the next case and no widget is still
        // held when the scene is emptied.
        touch(TouchPhase::Ended, c.at);
        // Swallowed is measured from below: the layer hears the beginning once or not at all.
        EXPECT_EQ(belowBegan_, c.swallowed ? 0 : 1);
    }
}

// Every finger is a finger: a widget held by one touch takes the others that land on
// it as well (a dialog's shield keeps them from what lies beneath), reacts to its own
// touch only, and a second finger on a button does not click it.
TEST_F(WidgetTest, AHeldWidgetTakesTheOtherFingersAndFollowsOnlyItsFirst) {
    // Like touch(), but with the finger's id, so that two touches can overlap.
    auto at = [](TouchPhase phase, int id, Vec2 p) {
        eng::Director::getInstance().getEventDispatcher().dispatchTouch(phase, id, p);
    };
    eng::Panel* shield = eng::Panel::create();
    shield->setContentSize({540, 960});
    shield->setTouchEnabled(true);
    scene_->addChild(shield);
    at(TouchPhase::Began, 2, {20, 20});   // one finger rests on the dialog
    // Reset after the first finger is down, so that the count speaks for the second finger and
    // what follows it.
    belowBegan_ = 0;
    at(TouchPhase::Began, 1, {270, 480});
    at(TouchPhase::Ended, 1, {270, 480});
    EXPECT_EQ(belowBegan_, 0) << "the second finger is the dialog's too";
    // The resting finger lifts before the shield goes, so that the button's part starts with no
    // touch under way.
    at(TouchPhase::Ended, 2, {20, 20});
    shield->removeFromParent();

    eng::Button* b = addButton();
    at(TouchPhase::Began, 1, {200, 300});
    // (210, 310) is also on the button. It takes the second finger but reports nothing for it:
    // neither its beginning nor its release shows up in events_.
    at(TouchPhase::Began, 2, {210, 310});
    at(TouchPhase::Ended, 2, {210, 310});
    EXPECT_EQ(events_, (std::vector<std::string>{"began"}));
    EXPECT_EQ(clicks_, 0);
    EXPECT_TRUE(b->isHighlighted()) << "still held by the first finger";
    at(TouchPhase::Ended, 1, {200, 300});
    EXPECT_EQ(events_, (std::vector<std::string>{"began", "ended"}));
    EXPECT_EQ(clicks_, 1);
    // The count has not been reset since the shield's part, so this covers both fingers on the
    // button as well: the second was kept from the layer though the button did not react to it.
    EXPECT_EQ(belowBegan_, 0);
}

// A dialog that opens over a button held down takes the touch: the button reports
// Canceled and does not click, whether the finger moves or only lifts. What takes no
// touch there (a hidden panel, one that is not touch-enabled) takes nothing.
TEST_F(WidgetTest, ADialogOpenedOverAHeldButtonTakesItsTouch) {
    struct Case {
        const char* what;
        bool shown, touchEnabled, moves;
        std::vector<std::string> events;
        int clicks;
    };
    const Case cases[] = {
        {"a dialog's shield, the finger lifts", true, true, false, {"began", "canceled"}, 0},
        {"a dialog's shield, the finger moves and lifts", true, true, true, {"began", "canceled"}, 0},
        {"a hidden shield", false, true, false, {"began", "ended"}, 1},
        {"a panel that takes no touches", true, false, false, {"began", "ended"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied and rebuilt for each case, as the shield of the last one would lie over the new
        // button.
        scene_->removeAllChildren();
        addBelow();
        addButton();
        events_.clear();
        clicks_ = 0;
        // The button has to be held before the shield exists; a shield added first would take the
        // touch from its beginning and the button would report nothing.
        touch(TouchPhase::Began, {200, 300});
        eng::Panel* shield = eng::Panel::create();
        shield->setContentSize({540, 960});
        shield->setTouchEnabled(c.touchEnabled);
        shield->setVisible(c.shown);
        // Added last, so it lies above the button, and its 540 × 960 cover the finger's position.
        scene_->addChild(shield);
        // (205, 300) is still on the button, so leaving it cannot be the cause of a cancel. In the
        // moving case the cancel comes in place of "moved", and the release that follows adds no
        // second one.
        if (c.moves) touch(TouchPhase::Moved, {205, 300});
        touch(TouchPhase::Ended, {205, 300});
        EXPECT_EQ(events_, c.events);
        EXPECT_EQ(clicks_, c.clicks);
    }
}

// The buttons of a touch group (a dialog) pressed together act once: the first one
// released clicks and the others held are cancelled, whatever their order on screen.
// Outside a group each button clicks for itself.
TEST_F(WidgetTest, TwoButtonsOfATouchGroupPressedTogetherActOnce) {
    struct Case {
        const char* what;
        bool group;
        int firstReleased;   // 0: the left button, 1: the right one
        std::vector<std::string> clicks;
    };
    const Case cases[] = {
        {"a group, the left released first", true, 0, {"left"}},
        {"a group, the right released first", true, 1, {"right"}},
        {"no group", false, 0, {"left", "right"}},
    };
    auto at = [](TouchPhase phase, int id, Vec2 p) {
        eng::Director::getInstance().getEventDispatcher().dispatchTouch(phase, id, p);
    };
    const Vec2 left{200, 300}, right{400, 300};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene_->removeAllChildren();
        eng::Node* dialog = eng::Node::create();
        // The flag sits on the parent and ties together the buttons below it; the case without it
        // uses the same tree, so the flag is the only difference.
        dialog->setTouchGroup(c.group);
        scene_->addChild(dialog);
        // The handlers refer to these lists, which live for one pass of the loop, so all touches
        // on the buttons have to be sent within that pass.
        std::vector<std::string> clicked, canceled;
        // The right button is added second and lies above the left in order. The buttons cover x
        // 150..250 and 350..450, so each finger is over one of them only.
        for (auto [name, where] : {std::pair{"left", left}, std::pair{"right", right}}) {
            eng::Button* b = addButton(dialog);
            b->setPosition(where);
            // A copy of its own for the handlers: a lambda cannot capture a structured binding in
            // C++17, and name belongs to the loop.
            const std::string n = name;
            b->addClickEventListener([&clicked, n](eng::Node*) { clicked.push_back(n); });
            b->addTouchEventListener([&canceled, n](eng::Node*, TouchEventType t) {
                if (t == TouchEventType::Canceled) canceled.push_back(n);
            });
        }
        at(TouchPhase::Began, 1, left);
        at(TouchPhase::Began, 2, right);
        // Finger 1 holds the left button and finger 2 the right. With firstReleased 1, finger 2
        // lifts at (400, 300) first: in a group the right button clicks and the left is cancelled,
        // so finger 1's release afterwards does nothing.
        const Vec2 first = c.firstReleased == 0 ? left : right, second = c.firstReleased == 0 ? right : left;
        at(TouchPhase::Ended, c.firstReleased == 0 ? 1 : 2, first);
        at(TouchPhase::Ended, c.firstReleased == 0 ? 2 : 1, second);
        EXPECT_EQ(clicked, c.clicks);
        // In a group the button still held is cancelled exactly once, not again when its finger
        // lifts. Without one, both releases click and nothing is cancelled.
        EXPECT_EQ(canceled.size(), c.group ? 1u : 0u);
    }
}

TEST_F(WidgetTest, DisabledOrDimmedButtonShowsItsDisabledPicture) {
    struct Case {
        bool enabled, bright;
        const char* picture;
    };
    const Case cases[] = {{true, true, "n.png"}, {false, true, "d.png"}, {true, false, "d.png"},
                          {false, false, "d.png"}};
    // One button goes through all the cases, so each picture must follow from the two flags as
    // they are now. The third case also enables it again while it is dimmed: the normal picture
    // needs both flags on.
    eng::Button* b = addButton();
    for (const Case& c : cases) {
        b->setEnabled(c.enabled);
        b->setBright(c.bright);
        EXPECT_EQ(b->getPictureName(), c.picture) << c.enabled << c.bright;
    }
    // Without a disabled picture the normal one stays.
    eng::Button* plain = eng::Button::create("n.png");
    plain->setEnabled(false);
    EXPECT_EQ(plain->getPictureName(), "n.png");
}

TEST_F(WidgetTest, HandlersMayRemoveTheirOwnDialog) {
    eng::Node* dialog = eng::Node::create();
    dialog->setName("dialog");
    scene_->addChild(dialog);
    eng::Button* b = addButton(dialog);
    // Replaces the counting handler of addButton, so it counts the click itself.
    b->addClickEventListener([this](eng::Node* sender) {
        ++clicks_;
        // The button is removed, along with its dialog, from inside its own handler, while the
        // dispatch that called it is still running. The button must stay alive until that call has
        // returned.
        sender->getParent()->removeFromParent();   // the dialog closes itself
    });
    touch(TouchPhase::Began, {200, 300});
    touch(TouchPhase::Ended, {200, 300});
    // Frames have to pass before the look at the scene and the second tap, so that these run after
    // the removed nodes have been released.
    step(2);   // the pool lets the dialog go
    EXPECT_EQ(clicks_, 1);
    EXPECT_EQ(events_, (std::vector<std::string>{"began", "ended"}));
    EXPECT_TRUE(scene_->getChildByName("dialog") == nullptr);
    // The first tap was the button's; counting anew shows that the second, at the same point,
    // reaches the layer.
    belowBegan_ = 0;
    touch(TouchPhase::Began, {200, 300});
    touch(TouchPhase::Ended, {200, 300});
    EXPECT_EQ(belowBegan_, 1);   // nothing is left to swallow it
}

TEST_F(WidgetTest, TouchTurnedOffWhileHeldEndsAsCanceled) {
    // The notice dialog's pattern: a button that hides itself on its own touch.
    eng::Button* b = addButton();
    // Takes the place of the recording handler, so it writes to events_ itself before it switches
    // the touch off.
    b->addTouchEventListener([this](eng::Node* sender, TouchEventType t) {
        events_.push_back(name(t));
        if (t == TouchEventType::Began) static_cast<eng::Button*>(sender)->setTouchEnabled(false);
    });
    touch(TouchPhase::Began, {200, 300});
    // The finger lifts over the button, which would otherwise be a click. Since the button stopped
    // taking touches in between, the touch it had claimed is closed with Canceled.
    touch(TouchPhase::Ended, {200, 300});
    EXPECT_EQ(events_, (std::vector<std::string>{"began", "canceled"}));
    EXPECT_EQ(clicks_, 0);
    belowBegan_ = 0;
    touch(TouchPhase::Began, {200, 300});
    // The next touch passes through to the layer, as the button stays switched off.
    EXPECT_EQ(belowBegan_, 1);
}

TEST_F(WidgetTest, ButtonTakesTouchesAgainAfterLeavingAndReenteringTheStage) {
    eng::Node* holder = eng::Node::create();
    scene_->addChild(holder);
    eng::Button* b = addButton(holder);
    // The parent's hold ends with the removal, so the test keeps its own across the gap. It is
    // given back once the holder has the button again; releasing earlier could destroy it.
    b->retain();
    b->removeFromParent();   // with cleanup: its listener is gone
    holder->addChild(b);
    b->release();
    touch(TouchPhase::Began, {200, 300});
    touch(TouchPhase::Ended, {200, 300});
    EXPECT_EQ(clicks_, 1);
    // The click alone would not show that the touch was also kept from the layer, which the button
    // must do again after its return.
    EXPECT_EQ(belowBegan_, 0);
}

TEST_F(WidgetTest, ContentSizeFollowsThePictureUnlessFixed) {
    writePng("wide.png", 40, 20);
    writePng("small.png", 30, 10);
    eng::ImageView* img = eng::ImageView::create("wide.png");
    EXPECT_EQ(img->getContentSize(), eng::Size(40, 20));
    img->loadTexture("small.png");
    EXPECT_EQ(img->getContentSize(), eng::Size(30, 10));
    // From here the size is the caller's: the next picture is 40 × 20 but the widget stays 90 ×
    // 90.
    img->ignoreContentAdaptWithSize(false);
    img->setContentSize({90, 90});
    img->loadTexture("wide.png");
    EXPECT_EQ(img->getContentSize(), eng::Size(90, 90));
    // Switching back takes the size of the picture already loaded at once, with no new load.
    img->ignoreContentAdaptWithSize(true);
    EXPECT_EQ(img->getContentSize(), eng::Size(40, 20));

    eng::Button* b = eng::Button::create("n.png");
    b->loadTextureNormal("small.png");   // the music button's picture swap
    EXPECT_EQ(b->getPictureName(), "small.png");
    EXPECT_EQ(b->getContentSize(), eng::Size(30, 10));

    // A missing picture: one line from the texture cache, the widget stays, sized 0.
    clearLog();
    img->loadTexture("gone.png");
    // Asking twice for the same missing file must log it once only.
    img->loadTexture("gone.png");
    EXPECT_EQ(img->getContentSize(), eng::Size(0, 0));
    EXPECT_EQ(img->getPictureName(), "gone.png");
    EXPECT_EQ(logCount("gone.png"), 1);
    // The picture's name is kept though it has no texture, but no quad may be drawn for it.
    EXPECT_TRUE(drawAlone(img).empty());
}

TEST_F(WidgetTest, AtlasLabelCutsItsGlyphsFromTheCharacterMap) {
    writePng("digits.png", 50, 40);   // 5 × 2 cells of 10 × 20: "01234" over "56789"
    // The last argument is the character of the first cell; the others follow by character code,
    // left to right, then down.
    eng::AtlasLabel* label = eng::AtlasLabel::create("", "digits.png", 10, 20, '0');
    // With the anchor in the lower left corner the vertex positions can be read as offsets from
    // the label's own corner.
    label->setAnchorPoint({0, 0});
    label->setString("7a2");
    // All three characters count, also the one the map lacks: 3 × 10 wide, so what follows it
    // keeps its place.
    EXPECT_EQ(label->getContentSize(), eng::Size(30, 20));
    EXPECT_EQ(label->getString(), "7a2");

    const auto& draws = drawAlone(label);
    ASSERT_EQ(draws.size(), 2u);   // 'a' is not in the map: its cell stays empty
    // '7': column 2 of the lower row; drawn in the first cell.
    EXPECT_EQ(draws[0].vertices[0].position, Vec2(0, 0));
    EXPECT_EQ(draws[0].vertices[2].position, Vec2(10, 20));
    // '7' is 7 after '0': 7 / 5 gives row 1 and the rest 2 the column, so the cell is x 20..30, y
    // 20..40 of the picture. The v coordinate runs downwards, so the lower corner has the larger
    // value.
    EXPECT_FLOAT_EQ(draws[0].vertices[0].uv.x, 20.0f / 50);   // bottom-left
    EXPECT_FLOAT_EQ(draws[0].vertices[0].uv.y, 40.0f / 40);
    EXPECT_FLOAT_EQ(draws[0].vertices[2].uv.x, 30.0f / 50);   // top-right
    EXPECT_FLOAT_EQ(draws[0].vertices[2].uv.y, 20.0f / 40);
    // '2': column 2 of the upper row; drawn in the third cell.
    EXPECT_EQ(draws[1].vertices[0].position, Vec2(20, 0));
    // '2' lies in row 0, y 0..20 of the picture, so v is 20 / 40 at the bottom of the glyph and 0
    // at its top.
    EXPECT_FLOAT_EQ(draws[1].vertices[0].uv.y, 20.0f / 40);
    EXPECT_FLOAT_EQ(draws[1].vertices[2].uv.y, 0.0f);
}

TEST_F(WidgetTest, LoadingBarClampsAndShowsItsShareFromEitherSide) {
    writePng("bar.png", 200, 10);
    eng::LoadingBar* bar = eng::LoadingBar::create("bar.png", 0);
    bar->setAnchorPoint({0, 0});
    // Pairs of the value set and the value read back; a fraction in range is kept and not rounded.
    const float clamped[][2] = {{-5, 0}, {0, 0}, {37.5f, 37.5f}, {100, 100}, {140, 100}};
    for (const auto& c : clamped) {
        bar->setPercent(c[0]);
        EXPECT_EQ(bar->getPercent(), c[1]) << c[0];
    }

    bar->setPercent(25);
    // Held as a copy, and assigned again after each change to the bar.
    auto draws = drawAlone(bar);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].vertices[0].position, Vec2(0, 0));
    // 25 % of the 200 wide picture is 50. The texture is cut at the same share (u 0.25), so the
    // bar is uncovered and not squeezed.
    EXPECT_EQ(draws[0].vertices[2].position, Vec2(50, 10));
    EXPECT_FLOAT_EQ(draws[0].vertices[2].uv.x, 0.25f);

    bar->setDirection(eng::LoadingBar::Direction::Right);
    draws = drawAlone(bar);
    ASSERT_EQ(draws.size(), 1u);
    // From the right the same quarter is the last 50 of 200: x starts at 150 and u runs from 0.75
    // to 1.
    EXPECT_EQ(draws[0].vertices[0].position, Vec2(150, 0));
    EXPECT_FLOAT_EQ(draws[0].vertices[0].uv.x, 0.75f);
    EXPECT_FLOAT_EQ(draws[0].vertices[2].uv.x, 1.0f);

    bar->setPercent(0);
    // An empty bar asks for no quad at all, not for one of zero width.
    EXPECT_TRUE(drawAlone(bar).empty());
}

TEST_F(WidgetTest, FramePicturesDrawLikeSpritesOfTheSameFrame) {
    writePng("sheet.png", 128, 64);
    // Upright, trimmed and moved off-centre; rotated, trimmed the other way.
    addFrame("plain.png", {2, 4, 30, 20}, false, {3, -2}, {40, 30});
    // The rotated frame also differs from the first in the signs of its offset, so that a swapped
    // axis or sign shows in the corners.
    addFrame("turned.png", {50, 6, 24, 36}, true, {-1, 4}, {30, 44});
    for (const char* frame : {"plain.png", "turned.png"}) {
        SCOPED_TRACE(frame);
        eng::ImageView* img = eng::ImageView::create(frame, eng::PictureSource::Frame);
        eng::Sprite* sprite = eng::Sprite::createWithSpriteFrameName(frame);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(img->getContentSize(), sprite->getContentSize());
        // The same anchor and position on both, so that a difference in the corners can only come
        // from how the frame is cut and placed. The casts give the list one element type.
        for (eng::Node* n : {static_cast<eng::Node*>(img), static_cast<eng::Node*>(sprite)}) {
            n->setAnchorPoint({0.5f, 0.5f});
            n->setPosition(100, 100);
        }
        // Copies, because drawAlone returns a reference and is called again before the two results
        // are compared.
        const std::vector<RecordingRenderer::Draw> mine = drawAlone(img);
        const std::vector<RecordingRenderer::Draw> theirs = drawAlone(sprite);
        ASSERT_EQ(mine.size(), 1u);
        ASSERT_EQ(theirs.size(), 1u);
        EXPECT_EQ(mine[0].texture, theirs[0].texture);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(mine[0].vertices[i].position.x, theirs[0].vertices[i].position.x, 1e-4) << i;
            EXPECT_NEAR(mine[0].vertices[i].position.y, theirs[0].vertices[i].position.y, 1e-4) << i;
            EXPECT_NEAR(mine[0].vertices[i].uv.x, theirs[0].vertices[i].uv.x, 1e-6) << i;
            EXPECT_NEAR(mine[0].vertices[i].uv.y, theirs[0].vertices[i].uv.y, 1e-6) << i;
        }
    }
    // A frame that no sheet holds: one log line, sized 0.
    eng::ImageView* none = eng::ImageView::create("no_such_frame.png", eng::PictureSource::Frame);
    EXPECT_EQ(none->getContentSize(), eng::Size(0, 0));
    EXPECT_EQ(logCount("no_such_frame.png"), 1);
}

TEST_F(WidgetTest, OpacityCascadesIntoWhatChildWidgetsDraw) {
    writePng("icon.png", 8, 8);
    eng::Panel* panel = eng::Panel::create();
    eng::ImageView* icon = eng::ImageView::create("icon.png");
    panel->addChild(icon);
    panel->setOpacity(128);
    icon->setOpacity(128);
    const auto& draws = drawAlone(panel);
    // The panel draws nothing of its own, so the single quad is the icon's.
    ASSERT_EQ(draws.size(), 1u);
    // Both opacities multiply: 128 × 128 / 255 is about 64. The tolerance of 1 leaves the rounding
    // open.
    EXPECT_NEAR(draws[0].vertices[0].color.a, 64, 1);
}

TEST_F(WidgetTest, TextIsSizedByItsRenderedFont) {
    // Drawing goes into a surface in memory, so real font textures can be made without a window.
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(target);
    ASSERT_NE(sdl, nullptr) << SDL_GetError();
    {
        // The inner block ends this renderer's life before the SDL renderer it was built on is
        // destroyed below.
        eng::SdlRenderer renderer(sdl, false, false);
        eng::Director::getInstance().setRenderer(&renderer);

        // The fonts are assets like any other: the system's font folder is never looked
        // in (a phone has none), so a text whose font is not packaged shows nothing.
        eng::Text* unpackaged = eng::Text::create("88", "DejaVuSans.ttf", 24);
        EXPECT_EQ(unpackaged->getContentSize(), eng::Size(0, 0));
        EXPECT_EQ(logCount("DejaVuSans.ttf"), 1);
        for (const char* font : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}) {
            // Where the asset build takes them from (Debian's fonts-dejavu-core).
            std::filesystem::copy_file(std::string("/usr/share/fonts/truetype/dejavu/") + font, assets_ / font);
        }

        // The same font name that failed above must work now that the file is there, so a miss may
        // not block later loads.
        eng::Text* one = eng::Text::create("88", "DejaVuSans.ttf", 24);
        eng::Text* two = eng::Text::create("8888", "DejaVuSans.ttf", 24);
        eng::Text* big = eng::Text::create("88", "DejaVuSans-Bold.ttf", 48);
        EXPECT_GT(one->getContentSize().width, 0);
        // Twice the digits should give about twice the width; the factor 1.5 leaves room for
        // rounding and for the font's own spacing.
        EXPECT_GT(two->getContentSize().width, one->getContentSize().width * 1.5f);
        EXPECT_GT(big->getContentSize().height, one->getContentSize().height * 1.5f);

        eng::Text* wrapped = eng::Text::create();
        wrapped->setTextAreaWidth(120);
        wrapped->setString("two of each prop for you today");
        // The width is the set area, not that of the longest line; the height shows that the text
        // was broken into lines.
        EXPECT_EQ(wrapped->getContentSize().width, 120);
        EXPECT_GT(wrapped->getContentSize().height, one->getContentSize().height * 1.5f);

        clearLog();
        eng::Text* lost = eng::Text::create("x", "NoSuchFont.ttf", 24);
        EXPECT_EQ(lost->getContentSize(), eng::Size(0, 0));
        EXPECT_EQ(logCount("NoSuchFont.ttf"), 1);

        // The director must not keep a pointer to a renderer that is about to go out of scope.
        eng::Director::getInstance().setRenderer(nullptr);
        eng::AutoreleasePool::current().drain();   // the text textures go while the renderer lives
    }
    // The renderer draws into the surface, so it goes first and the surface after it.
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(target);
}
