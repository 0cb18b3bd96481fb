// The platform: window events into engine input and life-cycle changes (a real SDL
// window on the "dummy" video driver), the frame loop's fixed steps, and no window
// when there is no display.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/settings/Settings.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/TestFiles.h"

using eng::Director;

namespace {

class WindowTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
        platform_ = eng::createPlatform({.width = 1080, .height = 480});
        ASSERT_TRUE(platform_);
        ASSERT_FALSE(platform_->isHeadless());
        platform_->setBackgroundCallback([this] { events_.push_back("background"); });
        platform_->setForegroundCallback([this] { events_.push_back("foreground"); });
    }
    void TearDown() override {
        Director::getInstance().reset();
        platform_.reset();
        EngineTest::TearDown();
    }

    // Records touches and keys that reach a running scene as "began 0 270,480", "pressed 6".
    void listen() {
        eng::Scene* scene = runScene();
        auto* touches = eng::TouchListener::create();
        auto record = [this](const char* phase) {
            return [this, phase](eng::Touch* t) {
                std::ostringstream s;
                s << phase << " " << t->id << " " << t->location.x << "," << t->location.y;
                events_.push_back(s.str());
            };
        };
        touches->onTouchBegan = [record](eng::Touch* t) {
            record("began")(t);
            return true;
        };
        touches->onTouchMoved = record("moved");
        touches->onTouchEnded = record("ended");
        touches->onTouchCancelled = record("cancelled");
        Director::getInstance().getEventDispatcher().addListener(touches, scene);
        auto* keys = eng::KeyboardListener::create();
        keys->onKeyPressed = [this](eng::KeyCode k) { events_.push_back("pressed " + std::to_string(int(k))); };
        keys->onKeyReleased = [this](eng::KeyCode k) { events_.push_back("released " + std::to_string(int(k))); };
        Director::getInstance().getEventDispatcher().addListener(keys, scene);
    }

    static void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    static SDL_Event mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
            e.motion.which = which;
        } else {
            e.button.x = x;
            e.button.y = y;
            e.button.button = button;
            e.button.which = which;
        }
        return e;
    }
    static SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }
    static SDL_Event key(Uint32 type, SDL_Keycode sym, bool repeat = false) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        e.key.repeat = repeat;
        return e;
    }
    static SDL_Event window(Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        return e;
    }
    // Handles what is queued, then runs one frame so queued input is delivered.
    void pollAndStep() {
        platform_->pollEvents();
        step();
    }

    std::unique_ptr<eng::Platform> platform_;
    std::vector<std::string> events_;
};

using PlatformLoopTest = EngineTest;

}  // namespace

// The window is 1080 × 480: design x is window x / 2, design y is 960 - window y × 2.
TEST_F(WindowTest, MouseAndFingersBecomeTouchesInDesignUnits) {
    listen();
    platform_->pollEvents();   // whatever the window said about itself
    events_.clear();
    push(mouse(SDL_MOUSEMOTION, 10, 10));                                  // no button held: nothing
    push(mouse(SDL_MOUSEBUTTONDOWN, 540, 240));
    push(mouse(SDL_MOUSEMOTION, 108, 48));
    push(mouse(SDL_MOUSEBUTTONUP, 108, 48));
    push(mouse(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_RIGHT));              // not the left button
    push(mouse(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));  // SDL's copy of a finger
    push(finger(SDL_FINGERDOWN, 77, 0.25f, 0.75f));
    push(finger(SDL_FINGERDOWN, 78, 0.5f, 0.5f));
    push(finger(SDL_FINGERMOTION, 77, 0.5f, 1.0f));
    push(finger(SDL_FINGERUP, 77, 0.5f, 1.0f));
    push(finger(SDL_FINGERUP, 78, 0.5f, 0.5f));
    pollAndStep();
    const std::vector<std::string> expected = {
        "began 0 270,480", "moved 0 54,864",  "ended 0 54,864",  "began 1 135,240",
        "began 2 270,480", "moved 1 270,0",   "ended 1 270,0",   "ended 2 270,480",
    };
    EXPECT_EQ(events_, expected);
}

TEST_F(WindowTest, BackKeysFocusAndClosing) {
    listen();
    platform_->pollEvents();
    events_.clear();
    push(key(SDL_KEYDOWN, SDLK_ESCAPE));
    push(key(SDL_KEYDOWN, SDLK_ESCAPE, true));   // auto-repeat: ignored
    push(key(SDL_KEYUP, SDLK_ESCAPE));
    push(key(SDL_KEYUP, SDLK_AC_BACK));
    pollAndStep();
    EXPECT_EQ(events_, (std::vector<std::string>{"pressed 6", "released 6", "released 6"}));

    // A touch held when the focus goes is cancelled; the frame loop stops until it comes back.
    events_.clear();
    push(mouse(SDL_MOUSEBUTTONDOWN, 540, 240));
    push(window(SDL_WINDOWEVENT_FOCUS_LOST));
    push(window(SDL_WINDOWEVENT_MINIMIZED));      // already in the background
    pollAndStep();
    EXPECT_FALSE(Director::getInstance().isAnimating());
    EXPECT_TRUE(platform_->isInBackground());
    push(window(SDL_WINDOWEVENT_RESTORED));
    push(window(SDL_WINDOWEVENT_FOCUS_GAINED));   // already in the foreground
    platform_->pollEvents();
    EXPECT_TRUE(Director::getInstance().isAnimating());
    EXPECT_EQ(events_, (std::vector<std::string>{"background", "began 0 270,480", "cancelled 0 270,480",
                                                 "foreground"}));

    EXPECT_FALSE(Director::getInstance().hasEnded());
    push(window(SDL_WINDOWEVENT_CLOSE));
    platform_->pollEvents();
    EXPECT_TRUE(Director::getInstance().hasEnded());
}

// The activity's life cycle as SDL's Android port reports it: the same background and
// foreground as a window's focus, and the end when the system terminates the app.
TEST_F(WindowTest, AndroidLifeCycleEventsStopAndRestartTheFrames) {
    listen();
    platform_->pollEvents();
    events_.clear();
    SDL_Event e{};
    push(finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f));
    e.type = SDL_APP_WILLENTERBACKGROUND;
    push(e);
    e.type = SDL_APP_DIDENTERBACKGROUND;   // nothing more to do
    push(e);
    pollAndStep();
    EXPECT_FALSE(Director::getInstance().isAnimating());
    e.type = SDL_APP_WILLENTERFOREGROUND;  // the surface is not back yet: still stopped
    push(e);
    platform_->pollEvents();
    EXPECT_FALSE(Director::getInstance().isAnimating());
    e.type = SDL_APP_DIDENTERFOREGROUND;
    push(e);
    platform_->pollEvents();
    EXPECT_TRUE(Director::getInstance().isAnimating());
    EXPECT_EQ(events_, (std::vector<std::string>{"background", "began 1 270,480", "cancelled 1 270,480",
                                                 "foreground"}));
    e.type = SDL_APP_TERMINATING;
    push(e);
    platform_->pollEvents();
    EXPECT_TRUE(Director::getInstance().hasEnded());
}

// Every step is the frame interval; a stall reaches the game as kMaxStepsPerFrame of
// them before one drawing, and the rest of it is dropped.
TEST_F(WindowTest, RealTimeLoopStepsFixedAndDropsWhatAStallLeaves) {
    runScene();
    std::vector<eng::FrameTimes> drawn;
    platform_->setFrameObserver([&](const eng::FrameTimes& t) { drawn.push_back(t); });
    std::vector<float> deltas;
    const unsigned long frames = platform_->runLoop(12, [&](unsigned long n) {
        if (n > 0) deltas.push_back(Director::getInstance().getLastDelta());
        if (n == 3) std::this_thread::sleep_for(std::chrono::milliseconds(300));
    });
    EXPECT_EQ(frames, 12u);
    for (float dt : deltas) ASSERT_FLOAT_EQ(dt, 1.0f / 60.0f);
    int mostSteps = 0, total = 0;
    for (const eng::FrameTimes& t : drawn) {
        mostSteps = std::max(mostSteps, t.steps);
        total += t.steps;
    }
    EXPECT_EQ(mostSteps, eng::kMaxStepsPerFrame) << "the frame after the stall";
    EXPECT_EQ(total, 12);
    EXPECT_EQ(drawn.back().frame, 12u);
    // 0.3 s owed, four steps of 1/60 s run: at least 0.23 s dropped.
    EXPECT_GE(platform_->getDroppedSeconds(), 0.3 - 4.0 / 60);
}

// The game's time starts as its first frame is shown: what that frame took to reach
// the screen (a window's first present, a driver building its code) is no frame shown
// late, and is not owed as steps.
TEST_F(WindowTest, RealTimeLoopStartsItsClockAsTheFirstFrameIsShown) {
    runScene();
    std::vector<eng::FrameTimes> drawn;
    platform_->setFrameObserver([&](const eng::FrameTimes& t) { drawn.push_back(t); });
    const unsigned long frames = platform_->runLoop(3, [](unsigned long n) {
        if (n == 0) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    });
    EXPECT_EQ(frames, 3u);
    ASSERT_GE(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].steps, 1);
    // Owed, the 200 ms would be four steps at once and some 130 ms dropped.
    EXPECT_LT(drawn[1].steps, eng::kMaxStepsPerFrame);
    EXPECT_LT(platform_->getDroppedSeconds(), 0.1);
}

// Time spent in the background does not count: the first frame after it is one step.
TEST_F(WindowTest, RealTimeLoopDoesNotCountTheBackground) {
    runScene();
    std::vector<eng::FrameTimes> drawn;
    platform_->setFrameObserver([&](const eng::FrameTimes& t) { drawn.push_back(t); });
    const unsigned long frames = platform_->runLoop(3, [this](unsigned long n) {
        if (n != 1) return;
        platform_->enterBackground();
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        push(window(SDL_WINDOWEVENT_FOCUS_GAINED));
    });
    EXPECT_EQ(frames, 3u);
    ASSERT_FALSE(drawn.empty());
    // Counted, the 250 ms would owe 15 steps: four run and some 180 ms are dropped. A
    // loaded machine may still owe a step or two of its own after the foreground.
    EXPECT_LT(platform_->getDroppedSeconds(), 0.1);
}

TEST_F(PlatformLoopTest, HeadlessLoopStepsByTheFrameIntervalAndStopsInTheBackground) {
    auto platform = eng::createPlatform({.headless = true});
    ASSERT_TRUE(platform);
    runScene();
    Director& director = Director::getInstance();
    EXPECT_EQ(platform->runLoop(8, [&](unsigned long n) {
        if (n == 2) platform->enterBackground();
        if (n == 5) platform->enterForeground();
    }), 8u);
    EXPECT_EQ(director.getFrameCount(), 5u);   // frames 2, 3 and 4 were not stepped
    EXPECT_FLOAT_EQ(director.getLastDelta(), 1.0f / 60.0f);

    // end() during a frame: that frame is the last
    EXPECT_EQ(platform->runLoop(0, [&](unsigned long n) {
        if (n == 3) director.end();
    }), 4u);
    EXPECT_EQ(director.getFrameCount(), 9u);
    director.reset();
}

TEST_F(PlatformLoopTest, GoingToTheBackgroundMakesTheSettingsStoreDurable) {
    TempDir dir("platform-store");
    eng::Settings& store = eng::Settings::getInstance();
    ASSERT_TRUE(store.open(dir / "settings.db"));
    auto platform = eng::createPlatform({.headless = true});
    ASSERT_TRUE(platform);
    store.setInt("coinNum", 42);
    EXPECT_EQ(inStoreFileAlone(dir / "settings.db", "coinNum"), -1);   // committed to the log, not yet synced
    platform->enterBackground();
    ASSERT_TRUE(store.waitForFlush());   // the store's thread syncs it; nothing waits for that here
    EXPECT_EQ(inStoreFileAlone(dir / "settings.db", "coinNum"), 42);
    platform->enterForeground();
    store.close();
}

// No display for a window that was asked for: no platform, and the reason for the
// caller to tell (the executable says how to run headless instead).
TEST_F(PlatformLoopTest, NoDisplayGivesNoPlatformAndTheReason) {
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "no-such-driver", SDL_HINT_OVERRIDE);
    std::string why;
    auto platform = eng::createPlatform({}, &why);
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
    EXPECT_FALSE(platform);
    EXPECT_FALSE(why.empty());
    EXPECT_TRUE(logLines().empty()) << logLines().front();
    EXPECT_EQ(Director::getInstance().getRenderer(), nullptr);
}
