#include "engine/actions/Easing.h"

#include <cmath>
#include <numbers>

namespace eng::easing {

float backIn(float t) {
    constexpr float c1 = kBackOvershoot;
    constexpr float c3 = c1 + 1.0f;
    if (t >= 1.0f) return 1.0f;   // c3 - c1 is 1 only up to rounding
    return c3 * t * t * t - c1 * t * t;
}

float backOut(float t) {
    constexpr float c1 = kBackOvershoot;
    constexpr float c3 = c1 + 1.0f;
    const float u = t - 1.0f;
    return 1.0f + c3 * u * u * u + c1 * u * u;
}

float bounceOut(float t) {
    constexpr float n1 = 7.5625f;
    constexpr float d1 = 2.75f;
    if (t >= 1.0f) return 1.0f;   // the last arc's formula lands a rounding error off 1
    if (t < 1.0f / d1) return n1 * t * t;
    if (t < 2.0f / d1) {
        t -= 1.5f / d1;
        return n1 * t * t + 0.75f;
    }
    if (t < 2.5f / d1) {
        t -= 2.25f / d1;
        return n1 * t * t + 0.9375f;
    }
    t -= 2.625f / d1;
    return n1 * t * t + 0.984375f;
}

float elasticOut(float t, float period) {
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;   // the curve only approaches 1; pin the end
    if (!(period > 0.0f)) period = 0.3f;
    const float shift = period / 4.0f;
    return std::pow(2.0f, -10.0f * t) *
               std::sin((t - shift) * 2.0f * std::numbers::pi_v<float> / period) +
           1.0f;
}

}  // namespace eng::easing
