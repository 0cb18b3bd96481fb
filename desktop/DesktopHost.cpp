#include "desktop/DesktopHost.h"

#include <climits>
#include <utility>

#include "engine/base/Log.h"
#include "engine/input/Input.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Text.h"
#include "game/state/HostCallbacks.h"

namespace {

constexpr const char* kTag = "host";
// Above every layer and dialog of the game: an ad covers the whole application.
constexpr int kOverlayZ = INT_MAX / 2;

struct CallbackEntry {
    const char* name;
    bool takesInt;
    void (*withInt)(int);
    void (*plain)();
};

const CallbackEntry kCallbacks[] = {
    {"getSwitch", true, HostCallbacks::getSwitch, nullptr},
    {"getSelfSwitch", true, HostCallbacks::getSelfSwitch, nullptr},
    {"reward", true, HostCallbacks::reward, nullptr},
    {"isAllowShowInstl", true, HostCallbacks::isAllowShowInstl, nullptr},
    {"callCloseAd1", true, HostCallbacks::callCloseAd1, nullptr},
    {"callCloseAd2", false, nullptr, HostCallbacks::callCloseAd2},
    {"setPlay", false, nullptr, HostCallbacks::setPlay},
    {"revive", false, nullptr, HostCallbacks::revive},
    {"callExit", false, nullptr, HostCallbacks::callExit},
};

const CallbackEntry* entryFor(const std::string& name) {
    for (const CallbackEntry& e : kCallbacks) {
        if (name == e.name) return &e;
    }
    return nullptr;
}

// The placeholder lines of the methods that do not block.
const char* placeholderFor(const std::string& method) {
    if (method == "showBanner") return "banner ad shown";
    if (method == "hideBanner") return "banner ad hidden";
    if (method == "showGift") return "gift panel ad shown";
    if (method == "closeGift") return "gift panel ad closed";
    if (method == "showDead") return "death panel ad shown";
    if (method == "closeDead") return "death panel ad closed";
    if (method == "showTip") return "tip shown: not enough coins";
    if (method == "closeAd_2") return "ad panel 2 closed";
    return nullptr;
}

bool blocks(const std::string& method) {
    return method == "playVideo" || method == "showAd_1" || method == "showAd_2" || method == "showInstl";
}

const char* titleFor(const std::string& method) {
    if (method == "playVideo") return "Rewarded video";
    if (method == "showAd_1") return "Ad panel 1";
    if (method == "showAd_2") return "Ad panel 2";
    return "Interstitial ad";
}

}  // namespace

namespace HostCallbackNames {

bool find(const std::string& name, bool* takesInt) {
    const CallbackEntry* e = entryFor(name);
    if (e && takesInt) *takesInt = e->takesInt;
    return e != nullptr;
}

void invoke(const std::string& name, int value) {
    const CallbackEntry* e = entryFor(name);
    if (!e) {
        ENG_LOGW(kTag, "no host callback named '%s'", name.c_str());
        return;
    }
    if (e->takesInt) {
        e->withInt(value);
    } else {
        e->plain();
    }
}

std::string list() {
    std::string names;
    for (const CallbackEntry& e : kCallbacks) {
        if (!names.empty()) names += ' ';
        names += e.name;
    }
    return names;
}

}  // namespace HostCallbackNames

DesktopHost::DesktopHost(const HostConfig& config) : config_(config) {}

DesktopHost::~DesktopHost() {
    if (overlay_) overlay_->removeFromParent();
}

void DesktopHost::setAnswerSink(AnswerSink sink) {
    sink_ = std::move(sink);
}

void DesktopHost::send(const std::string& callback, int value) {
    if (sink_) {
        sink_(callback, value);
    } else {
        HostCallbackNames::invoke(callback, value);
    }
}

void DesktopHost::call(const std::string& method) {
    if (method == "startGetSwitch") {
        if (config_.silent) {
            ENG_LOGI(kTag, "startGetSwitch: silent, the switches are never answered");
        } else if (config_.switchDelaySeconds > 0) {
            ENG_LOGI(kTag, "startGetSwitch: getSwitch(%d), getSelfSwitch(%d) in %.3g s", config_.hostSwitch,
                     config_.selfSwitch, config_.switchDelaySeconds);
            switchPending_ = true;
            switchLeftSeconds_ = config_.switchDelaySeconds;
        } else {
            ENG_LOGI(kTag, "startGetSwitch: getSwitch(%d), getSelfSwitch(%d) at once", config_.hostSwitch,
                     config_.selfSwitch);
            answerSwitches();
        }
    } else if (method == "exitGame") {
        if (config_.askBeforeExit) {
            askToExit();
        } else {
            ENG_LOGI(kTag, "exitGame: callExit");
            send("callExit");
        }
    } else if (const char* what = placeholderFor(method)) {
        ENG_LOGI(kTag, "%s [placeholder: %s]", method.c_str(), what);
    } else if (blocks(method) && method != "showInstl") {
        block(method);
    } else {
        // A real host lacks it and skips the call; here it is worth a line.
        ENG_LOGW(kTag, "%s: the host has no such ()V method, skipped", method.c_str());
    }
}

void DesktopHost::callInt(const std::string& method, int value) {
    if (method == "showInstl") {
        block(method);
        return;
    }
    ENG_LOGW(kTag, "%s(%d): the host has no such (I)V method, skipped", method.c_str(), value);
}

void DesktopHost::answerSwitches() {
    send("getSwitch", config_.hostSwitch);
    send("getSelfSwitch", config_.selfSwitch);
}

std::string DesktopHost::describeAnswer(const std::string& method) const {
    const std::string coins = std::to_string(config_.reward);
    if (method == "playVideo") return "reward(" + coins + "), then setPlay";
    if (method == "showAd_1") return "reward(" + coins + "), then callCloseAd1(1)";
    if (method == "showAd_2") return config_.ad2 == Ad2Answer::Revive ? "revive" : "callCloseAd2";
    return "nothing: the game goes on";
}

void DesktopHost::block(const std::string& method) {
    if (config_.answer == HostAnswer::None) {
        ENG_LOGI(kTag, "%s [placeholder: %s; not answered: --host-answer none]", method.c_str(),
                 titleFor(method));
        return;
    }
    ENG_LOGI(kTag, "%s [placeholder: %s, blocks until %s; then %s]", method.c_str(), titleFor(method),
             config_.answer == HostAnswer::Tap ? "tapped" : "0.5 s have passed", describeAnswer(method).c_str());
    pending_.push_back(Request{method, kAutoAnswerFrames});
    if (pending_.size() == 1) show();
}

void DesktopHost::askToExit() {
    for (const Request& r : pending_) {
        if (r.method != "exitGame") continue;
        // The game asks twice for one press of the back key (two listeners hear it): only
        // a press in a later frame, with the question on screen, is the player's answer.
        if (&r == &pending_.front() && r.shown && r.shownAt < eng::Director::getInstance().getFrameCount()) {
            ENG_LOGI(kTag, "exitGame again: quit [placeholder]: callExit");
            finishExit(true);
        }
        return;
    }
    ENG_LOGI(kTag, "exitGame [placeholder: asks whether to quit; Quit or the back key again sends callExit, "
             "a tap elsewhere goes on]");
    pending_.push_back(Request{"exitGame", kAutoAnswerFrames});
    if (pending_.size() == 1) show();
}

std::string DesktopHost::getShowing() const {
    return pending_.empty() ? std::string() : pending_.front().method;
}

void DesktopHost::show() {
    eng::Scene* scene = eng::Director::getInstance().getRunningScene();
    if (pending_.empty() || !scene) return;
    if (overlay_ && overlay_->getParent() == scene && overlay_->isRunning()) return;
    if (overlay_) {
        // Taken off by a scene change or the game's navigation (with its listener):
        // the ad is still up, so it comes back on the scene that runs now.
        if (overlay_->getParent()) overlay_->removeFromParent();
        overlay_.reset();
    }
    Request& front = pending_.front();
    if (!front.shown) {
        front.shown = true;
        front.shownAt = eng::Director::getInstance().getFrameCount();
    }
    const std::string& method = front.method;
    const bool exitQuestion = method == "exitGame";
    const eng::Size screen = eng::Director::getInstance().getVisibleSize();
    eng::LayerColor* veil = eng::LayerColor::create(eng::Color4B{0, 0, 0, 170}, screen.width, screen.height);
    veil->setName(kOverlayName);
    veil->setCascadeOpacityEnabled(false);   // the veil is see-through, the box on it is not

    const float boxW = 460, boxH = exitQuestion ? 330 : 250;
    eng::LayerColor* box = eng::LayerColor::create(eng::Color4B{48, 40, 72, 255}, boxW, boxH);
    box->setName("box");
    box->setPosition((screen.width - boxW) / 2, (screen.height - boxH) / 2);
    veil->addChild(box);
    // A line of text centred at (x, y) of `parent` (the box when null).
    auto line = [box](eng::Node* parent, const std::string& text, bool bold, float size, eng::Color3B colour, float x,
                      float y) {
        eng::Text* t = eng::Text::create(text, bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf", size);
        t->setTextColor(colour);
        t->setPosition(x, y);
        (parent ? parent : box)->addChild(t);
    };
    const eng::Color3B yellow{255, 210, 64}, white{255, 255, 255}, grey{200, 200, 220}, green{160, 220, 160};
    if (exitQuestion) {
        line(nullptr, "HOST PLACEHOLDER", true, 30, yellow, boxW / 2, boxH - 45);
        line(nullptr, "Quit Purrdash?", false, 26, white, boxW / 2, boxH - 97);
        line(nullptr, "exitGame: the host asks before it sends callExit", false, 16, grey, boxW / 2, boxH - 145);
        line(nullptr, "the back key again quits too", false, 16, grey, boxW / 2, boxH - 172);
        // Two buttons: the left one quits, the right one (and any tap off both) goes on.
        const float buttonW = 180, buttonH = 64, gap = 20, y = 30;
        const struct {
            const char* name;
            const char* caption;
            eng::Color4B fill;
            float x;
        } kButtons[] = {{"quit", "Quit", {196, 72, 64, 255}, (boxW - gap) / 2 - buttonW},
                        {"goOn", "Keep playing", {64, 150, 96, 255}, (boxW + gap) / 2}};
        for (const auto& b : kButtons) {
            eng::LayerColor* button = eng::LayerColor::create(b.fill, buttonW, buttonH);
            button->setName(b.name);
            button->setPosition(b.x, y);
            box->addChild(button);
            line(button, b.caption, true, 22, white, buttonW / 2, buttonH / 2);
        }
    } else {
        const std::string lines[] = {
            "HOST PLACEHOLDER",
            titleFor(method),
            "sends " + describeAnswer(method),
            config_.answer == HostAnswer::Tap ? "tap to close" : "closes by itself in 0.5 s",
        };
        const float sizes[] = {30, 26, 18, 18};
        const eng::Color3B colours[] = {yellow, white, grey, green};
        for (int i = 0; i < 4; ++i) line(nullptr, lines[i], i == 0, sizes[i], colours[i], boxW / 2, boxH - 45 - i * 52.0f);
    }

    // Every touch stops here, as on a phone where the ad covers the game; a finger held
    // on the game as it comes is taken from the game too.
    eng::TouchListener* touch = eng::TouchListener::create();
    touch->setSwallowTouches(true);
    touch->onTouchBegan = [](eng::Touch*) { return true; };
    touch->takesPoint = [](eng::Vec2) { return true; };
    if (exitQuestion) {
        eng::Node* quit = box->getChildByName("quit");
        touch->onTouchEnded = [this, quit](eng::Touch* t) {
            const eng::Vec2 local = quit->convertToNodeSpace(t->location);
            const eng::Size size = quit->getContentSize();
            finishExit(local.x >= 0 && local.y >= 0 && local.x <= size.width && local.y <= size.height);
        };
    } else if (config_.answer == HostAnswer::Tap) {
        touch->onTouchEnded = [this](eng::Touch*) { finishFront(); };
    }
    scene->addChild(veil, kOverlayZ);
    eng::Director::getInstance().getEventDispatcher().addListener(touch, veil);
    overlay_ = veil;
}

void DesktopHost::takeOverlayOff() {
    if (!overlay_) return;
    overlay_->removeFromParent();
    overlay_.reset();
}

void DesktopHost::finishExit(bool quit) {
    if (pending_.empty() || pending_.front().method != "exitGame") return;
    pending_.pop_front();
    takeOverlayOff();
    if (quit) {
        ENG_LOGI(kTag, "exitGame ended [placeholder]: quit, callExit");
        send("callExit");
        return;
    }
    ENG_LOGI(kTag, "exitGame ended [placeholder]: the player goes on");
    if (!pending_.empty()) show();
}

void DesktopHost::finishFront() {
    if (pending_.empty()) return;
    const std::string method = pending_.front().method;
    pending_.pop_front();
    takeOverlayOff();
    ENG_LOGI(kTag, "%s ended [placeholder]: %s", method.c_str(), describeAnswer(method).c_str());
    if (method == "playVideo") {
        send("reward", config_.reward);
        send("setPlay");
    } else if (method == "showAd_1") {
        send("reward", config_.reward);
        send("callCloseAd1", 1);
    } else if (method == "showAd_2") {
        send(config_.ad2 == Ad2Answer::Revive ? "revive" : "callCloseAd2");
    }
    if (!pending_.empty()) show();
}

void DesktopHost::tick() {
    const double frameSeconds = eng::Director::getInstance().getAnimationInterval();
    if (switchPending_) {
        switchLeftSeconds_ -= frameSeconds;
        if (switchLeftSeconds_ <= 1e-6) {
            switchPending_ = false;
            ENG_LOGI(kTag, "startGetSwitch answered: getSwitch(%d), getSelfSwitch(%d)", config_.hostSwitch,
                     config_.selfSwitch);
            answerSwitches();
        }
    }
    if (pending_.empty()) return;
    // The quit question waits for the player, whatever the ads do.
    if (config_.answer == HostAnswer::Auto && pending_.front().method != "exitGame" &&
        --pending_.front().framesLeft <= 0) {
        finishFront();
        return;
    }
    show();
}
