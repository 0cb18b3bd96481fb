// Autoplay: the game plays itself through the very tap path a player uses. Before
// each frame it looks at the run (the cat, the objects of both chunks, the speed and
// what will change it: the ramp's scores, the props' time left) and plans the taps of
// the next 80 frames with the look-ahead of game/rules/Planner.h, keeping the plan
// while it still holds and planning again when the track or the speed has made it
// wrong. A tap is a touch pressed and released on the track, queued for the frame
// about to be stepped.
//
// Around the run it presses what a player who wants to go on presses: PLAY on the main
// menu, start in the pre-run shop, the revive buttons after a death, continue on the
// result dialog, and the close buttons of the pop-ups. It is the driver of the
// performance and soak runs and a demonstration mode (--autoplay; the A key toggles it
// in a window).
#pragma once

#include <string>
#include <vector>

class GameLayer;

class Autoplay {
public:
    struct Stats {
        unsigned long framesInRun = 0;   // frames stepped with a run playing (not paused)
        unsigned long taps = 0;          // leaps asked for
        unsigned long deaths = 0;
        unsigned long runs = 0;          // runs started
        unsigned long replans = 0;
        unsigned long planless = 0;      // frames in which no line survived the horizon
        unsigned long presses = 0;       // buttons pressed around the run
        double planSeconds = 0;          // spent looking ahead
        double worstPlanSeconds = 0;     // the longest one frame's look-ahead took
    };

    // `menus`: also press the buttons around the run (otherwise only the run is played).
    explicit Autoplay(bool menus = true) : menus_(menus) {}

    // Decides this frame's input; call it just before the frame is stepped.
    void beforeFrame(unsigned long frame);
    void setEnabled(bool on) {
        enabled_ = on;
        plan_.clear();   // the track went on without us
    }
    bool isEnabled() const { return enabled_; }
    // > 0: once the cat has played that long since its run started or its last revive,
    // no more taps until it dies; every second death is then declined, so that runs end
    // and new ones start (soak runs take every way back after a death).
    void setDieAfter(double seconds) { dieAfterSeconds_ = seconds; }
    const Stats& getStats() const { return stats_; }
    std::string summary() const;     // one line for the end of a session

    static constexpr int kHorizonFrames = 80;

private:
    void playRun(GameLayer* run, unsigned long frame);   // decide(), timed
    void decide(GameLayer* run, unsigned long frame);
    void pressAroundTheRun(unsigned long frame);

    bool menus_;
    bool enabled_ = true;
    Stats stats_;
    std::vector<bool> plan_;              // taps from planFrame_ on
    unsigned long planFrame_ = 0;
    unsigned long lastTapFrame_ = 0;
    bool tapped_ = false;
    const GameLayer* run_ = nullptr;      // the run last seen (compared, never used)
    bool wasDead_ = false;
    double dieAfterSeconds_ = 0;
    unsigned long aliveFrames_ = 0;       // run frames since the run started or the cat revived
    std::string topLayer_;                // what the presses wait on
    unsigned long topSince_ = 0;
    bool overlayUp_ = false;               // the host's placeholder, since overlaySince_
    unsigned long overlaySince_ = 0;
    int pressesOnTop_ = 0;
};
