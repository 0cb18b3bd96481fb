// Easing curves as tiny pure functions of the progress t in 0..1 (Penner's curves).
// Each starts at 0 for t = 0 and ends on exactly 1 for t = 1.
#pragma once

namespace eng::easing {

constexpr float kBackOvershoot = 1.70158f;   // how far the back curves pull past their ends

float backIn(float t);      // pulls back slightly below 0, then speeds away
float backOut(float t);     // overshoots slightly above 1, then settles
float bounceOut(float t);   // lands on 1 and bounces three times, each lower
float elasticOut(float t, float period = 0.3f);  // overshoots and rings down to 1

}  // namespace eng::easing
