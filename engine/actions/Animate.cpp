// Frame animation from the sprite-frame cache.
#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "engine/actions/Action.h"
#include "engine/base/Log.h"
#include "engine/render/SpriteFrame.h"
#include "engine/scene/Node.h"

namespace eng {

namespace {

// A looping effect is built again for every fruit that shows it: report each missing
// frame name once per process, not once per animation.
bool firstReportOf(const std::string& name) {
    static std::unordered_set<std::string> reported;
    return reported.insert(name).second;
}

}  // namespace

Animate* Animate::create(const std::vector<std::string>& frameNames, float delayPerFrame) {
    auto* a = new Animate();
    a->delay_ = checkedDuration(delayPerFrame, "Animate");
    const SpriteFrameCache& cache = SpriteFrameCache::getInstance();
    for (const std::string& name : frameNames) {
        if (SpriteFrame* frame = cache.getSpriteFrameByName(name)) {
            a->frames_.emplace_back(frame);
        } else if (firstReportOf(name)) {
            ENG_LOGW("Actions", "Animate: no sprite frame \"%s\" in the cache; the animation skips it",
                     name.c_str());
        }
    }
    a->duration_ = static_cast<float>(static_cast<double>(a->delay_) * a->frames_.size());
    a->autorelease();
    return a;
}

void Animate::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    lastIndex_ = -1;
}

void Animate::update(float t) {
    if (!target_ || frames_.empty()) return;
    const int n = static_cast<int>(frames_.size());
    // The small bias keeps a frame boundary reached by summed frame times (2.9999998
    // frames' worth) on the frame it has reached.
    const int index =
        t >= 1.0f ? n - 1 : std::clamp(static_cast<int>(std::floor(t * n + 1e-4f)), 0, n - 1);
    if (index == lastIndex_) return;
    lastIndex_ = index;
    target_->setSpriteFrame(frames_[static_cast<std::size_t>(index)].get());
}

Animate* Animate::clone() const {
    auto* a = new Animate();
    a->frames_ = frames_;
    a->delay_ = delay_;
    a->duration_ = duration_;
    a->autorelease();
    return a;
}

}  // namespace eng
