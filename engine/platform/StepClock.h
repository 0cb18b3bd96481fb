// Turns real time into the game's fixed steps. The real loop adds the time since its
// last frame; the steps that are due run, at most maxSteps for one drawn frame, and
// what a stall leaves beyond them is dropped: after a dragged window or a debugger
// the game slows down for a moment instead of leaping (at 800 units a second one step
// of 0.1 s would carry the cat 80 units, through a wall). Every step is the same
// length whatever the display's rate, so a run at 120 Hz counts its frames as one at
// 60 Hz does.
//
//   eng::StepClock steps(1.0 / 60, eng::kMaxStepsPerFrame);
//   int due = steps.advance(secondsSinceLastFrame);   // 0..4 steps to run now
#pragma once

namespace eng {

class StepClock {
public:
    StepClock(double stepSeconds, int maxSteps);

    // Adds real time (negative or NaN counts as none) and returns the steps due now,
    // 0..maxSteps. A frame a little short of a step (display timing jitters by a
    // fraction of a millisecond) still counts as one: a step is due from 7/8 of it.
    int advance(double seconds);
    // Forgets what is owed (the loop leaves the background, or starts): the next
    // advance starts from nothing.
    void restart();

    double getOwedSeconds() const { return owed_; }       // due but not yet stepped
    double getDroppedSeconds() const { return dropped_; }  // dropped after stalls, in all
    double getStepSeconds() const { return step_; }

private:
    double step_;
    int maxSteps_;
    double owed_ = 0;
    double dropped_ = 0;
};

}  // namespace eng
