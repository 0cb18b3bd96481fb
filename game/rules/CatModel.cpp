/*
 * Prepares a simulation: a reaction time becomes a tap gap in frames, which a new cat has already
 * waited out.
 */
#include "game/rules/CatModel.h"

#include <algorithm>

namespace rules {

CatRules CatRules::make(float dt, float reactionSeconds) {
    CatRules r;
    r.dt = dt;
    r.tapGap = std::min(framesFor(reactionSeconds, dt), 127);
    return r;
}

CatState CatState::start(const CatRules& rules) {
    CatState s;
    s.sinceTap = static_cast<std::uint8_t>(std::min(rules.tapGap, 255));
    return s;
}

}  // namespace rules
