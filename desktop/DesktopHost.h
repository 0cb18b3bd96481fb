// The desktop host: stands in for the Android activity so that every flow of the
// game can be reached on the desktop.
//
// - "startGetSwitch": answers getSwitch and getSelfSwitch with the configured values,
//   at once (inside the call, in time for the first main menu), after a delay counted
//   in frames of the frame interval, or never (silent).
// - "exitGame": with askBeforeExit (a window that no script drives), what a phone's
//   host activity does: a placeholder asking whether to quit; its Quit button, or the
//   back key again, sends callExit; a tap anywhere else closes it and play goes on.
//   Otherwise (headless, scripted and recorded runs) callExit at once, so that scripts
//   stay deterministic. Either way the application ends after the frame of callExit.
// - Banner, gift and death panels, tip: one log line each (a placeholder).
// - The ones that block on a phone (interstitial, rewarded video, ad panels 1 and 2):
//   a log line and a small overlay on top of the running scene that takes every
//   touch; when it ends the host sends what a real host sends:
//     "playVideo"  reward(n), then setPlay
//     "showAd_1"   reward(n), then callCloseAd1(1)
//     "showAd_2"   revive, or callCloseAd2 (Ad2Answer::Close)
//     "showInstl"  nothing
//   It ends on a tap (HostAnswer::Tap), kAutoAnswerFrames frames after it showed
//   (HostAnswer::Auto: scripted and headless runs stay deterministic), or the host
//   shows nothing and answers nothing (HostAnswer::None: a script sends the answers).
//   Several requests queue and show one after the other.
#pragma once

#include <deque>
#include <functional>
#include <string>

#include "engine/base/Ref.h"
#include "game/state/HostBridge.h"

namespace eng {
class LayerColor;
}

enum class HostAnswer { Tap, Auto, None };
enum class Ad2Answer { Revive, Close };

struct HostConfig {
    int hostSwitch = 1;                 // answered to "startGetSwitch" through getSwitch
    int selfSwitch = 1;                 // and through getSelfSwitch
    double switchDelaySeconds = 0;      // 0: inside the call
    bool silent = false;                // never answer "startGetSwitch"
    HostAnswer answer = HostAnswer::Tap;
    Ad2Answer ad2 = Ad2Answer::Revive;
    int reward = 50;                    // coins of reward(n) after a video or ad 1
    bool askBeforeExit = false;         // "exitGame" asks the player first (a window without a script)
};

// An automatic answer comes this many frames after its overlay showed (0.5 s at 60 fps).
constexpr int kAutoAnswerFrames = 30;

// The host's native callbacks by name ("reward", "callCloseAd2", ...), as a script's
// "host" lines and the desktop host send them.
namespace HostCallbackNames {
// True if `name` is a callback; `takesInt` tells whether it carries an int.
bool find(const std::string& name, bool* takesInt);
// Calls HostCallbacks::<name>(value) (value ignored by the ones without an int);
// an unknown name logs one line and does nothing.
void invoke(const std::string& name, int value);
// "getSwitch getSelfSwitch ..." for messages.
std::string list();
}  // namespace HostCallbackNames

class DesktopHost : public HostBridge {
public:
    explicit DesktopHost(const HostConfig& config);
    ~DesktopHost() override;
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    void call(const std::string& method) override;
    void callInt(const std::string& method, int value) override;

    // Once per frame, before the frame is stepped: a delayed switch answer, automatic
    // answers, and the overlay kept on the running scene (a scene change or the game's
    // navigation may have taken it off).
    void tick();

    // The blocking request on screen ("playVideo", ...), "" for none.
    std::string getShowing() const;
    std::size_t getPendingCount() const { return pending_.size(); }   // on screen and queued

    // Where the answers go, as (callback, value): HostCallbackNames::invoke unless
    // a test records them instead.
    using AnswerSink = std::function<void(const std::string& callback, int value)>;
    void setAnswerSink(AnswerSink sink);

    // The overlay's node name in the running scene; the quit question's two buttons
    // are its nodes "box/quit" and "box/goOn".
    static constexpr const char* kOverlayName = "HostOverlay";

private:
    struct Request {
        std::string method;
        int framesLeft = kAutoAnswerFrames;
        unsigned long shownAt = 0;      // the frame its overlay first showed in
        bool shown = false;
    };
    void answerSwitches();
    void block(const std::string& method);
    void askToExit();
    void show();                        // the front request's overlay onto the running scene
    void finishFront();                 // answers the front request and takes its overlay off
    void finishExit(bool quit);         // the quit question answered: callExit, or play goes on
    void takeOverlayOff();
    void send(const std::string& callback, int value = 0);
    std::string describeAnswer(const std::string& method) const;

    HostConfig config_;
    bool switchPending_ = false;
    double switchLeftSeconds_ = 0;
    std::deque<Request> pending_;       // the front one is on screen
    eng::RefPtr<eng::LayerColor> overlay_;
    AnswerSink sink_;
};
