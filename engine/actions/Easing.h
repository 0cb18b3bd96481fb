// Easing curves as tiny pure functions of the progress t in 0..1.
#pragma once

namespace eng::easing {

float backIn(float t);      // pulls back slightly, then speeds away
float backOut(float t);     // overshoots slightly, then settles
float bounceOut(float t);
float elasticOut(float t, float period = 0.3f);

}  // namespace eng::easing
