// The tian pop-up's rules. A run may get one tian dialog 10 s into it (on the layer's
// own timer, which pausing does not stop): only with the host switch at 0, on an even
// draw of lrand48, and at most four runs a day (GameManager's "tian_count", counted when
// the pop-up is scheduled, not when it shows). The shop button cancels it. It does not
// open over a dead cat or a run that has ended.
#pragma once

class GameLayer;

namespace TianPopUp {

inline constexpr float kDelaySeconds = 10;
inline constexpr const char* kTimer = "popTian";   // the layer's one-shot timer

// At a run's start: whether this run gets the pop-up (the day's count is taken if so).
bool drawForRun();
// When its timer fires: whether it may open now.
bool mayOpen(const GameLayer& run);

}  // namespace TianPopUp
