/*
 * Turns shared, read-only armature data into a per-instance pose and draws it. Creation makes one
 * sprite per bone display and sorts the bones for drawing; playing an animation or advancing its
 * time then recomputes every bone's transform in applyPose, and draw only reads that result. The
 * bone states run parallel to the data's bones, so one index serves both. An armature whose data
 * failed to load has no bones, and its queries fall back to neutral values.
 */
#include "engine/armature/Armature.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/base/FrameNotes.h"
#include "engine/base/Log.h"
#include "engine/render/SpriteFrame.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"

namespace eng {

namespace {

constexpr const char* kTag = "armature";

// translate(x, y) · rotate(degrees clockwise) · scale(sx, sy)
Transform boneLocal(float x, float y, float degrees, float sx, float sy) {
    // With degrees 90 and both scales 1, cs is 0 and sn is 1 up to rounding, so the first four
    // values come out as 0, -1, 1, 0.
    float rad = degrees * 3.14159265358979f / 180.0f;
    float cs = std::cos(rad), sn = std::sin(rad);
    return Transform{cs * sx, -sn * sx, sn * sy, cs * sy, x, y};
}

float lerp(float a, float b, float f) { return a + (b - a) * f; }

}  // namespace

Armature* Armature::create(const std::string& name) {
    FrameNotes::Scope note("armature");
    Armature* armature = initAndAutorelease(new Armature());
    // The result is ignored on purpose: a failed load still hands back a usable, empty armature.
    if (armature) armature->initWithName(name);
    return armature;
}

Armature::~Armature() = default;

bool Armature::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0, 0));
    return true;
}

bool Armature::initWithName(const std::string& armatureName) {
    // Set before anything can fail, so an empty armature still reports the name it was asked for.
    name_ = armatureName;
    if (armatureName.empty()) return false;       // an empty armature asked for as such
    ArmatureDataCache& cache = ArmatureDataCache::getInstance();
    if (!cache.load(armatureName)) return false;   // the cache has told what was wrong
    data_ = cache.get(armatureName);
    if (!data_) return false;

    bones_.resize(data_->bones.size());
    int missing = 0;
    std::string firstMissing;
    for (std::size_t i = 0; i < data_->bones.size(); ++i) {
        for (const BoneDisplayData& display : data_->bones[i].displays) {
            // An empty frame name skips the cache lookup and counts as missing too.
            SpriteFrame* frame = display.frame.empty()
                                     ? nullptr
                                     : SpriteFrameCache::getInstance().getSpriteFrameByName(display.frame);
            if (!frame) {
                if (missing++ == 0) firstMissing = display.frame;
                // The null placeholder keeps sprite indexes equal to display indexes; without it,
                // later displays of this bone would shift down by one.
                bones_[i].sprites.emplace_back();
                continue;
            }
            bones_[i].sprites.emplace_back(Sprite::createWithSpriteFrame(frame));
        }
        drawOrder_.push_back(static_cast<int>(i));
    }
    // Told once per armature name: the game creates the same armature for many objects.
    static std::set<std::string> toldMissing;
    if (missing > 0 && toldMissing.insert(armatureName).second)
        ENG_LOGW(kTag, "armature \"%s\": %d display frame(s) not in the sprite-frame cache, first \"%s\"",
                 armatureName.c_str(), missing, firstMissing.c_str());
    // The sort must be stable so that equal z keeps file order: z values 1, 0, 1 give the order 1,
    // 0, 2.
    std::stable_sort(drawOrder_.begin(), drawOrder_.end(),
                     [this](int a, int b) { return data_->bones[a].z < data_->bones[b].z; });
    // No animation is chosen yet, so this sets the rest pose and makes the bone transforms valid
    // before the first play.
    applyPose();
    return true;
}

int Armature::getAnimationCount() const {
    return data_ ? static_cast<int>(data_->animations.size()) : 0;
}

void Armature::play(int index, bool loop) {
    // An empty armature has a count of 0, so every index is refused. That is why current_ >= 0
    // implies data_ is set, which update relies on.
    if (index < 0 || index >= getAnimationCount()) {
        ENG_LOGW(kTag, "armature \"%s\": no animation %d (it has %d)", name_.c_str(), index,
                 getAnimationCount());
        return;
    }
    current_ = index;
    loop_ = loop;
    time_ = 0;
    playing_ = true;
    applyPose();
}

// Keeps current_ and time_, but play is the way on from here and it restarts from 0.
void Armature::stop() { playing_ = false; }

void Armature::onEnter() {
    Node::onEnter();
    // A node can enter the stage more than once; the check avoids scheduling its update twice.
    if (!Director::getInstance().getScheduler().isUpdateScheduled(this)) scheduleUpdate();
}

void Armature::update(float dt) {
    if (!playing_ || current_ < 0 || dt <= 0) return;
    float duration = data_->animations[current_].duration;
    time_ += dt;
    if (time_ >= duration) {
        if (loop_) {
            // The remainder carries over so loops keep their rhythm: with duration 1.0, a time of
            // 2.3 becomes 0.3. A zero duration is kept away from fmod, which would give NaN.
            time_ = duration > 0 ? std::fmod(time_, duration) : 0.0f;
        } else {
            time_ = duration;        // holds the last frame
            playing_ = false;
        }
    }
    applyPose();
}

void Armature::applyPose() {
    if (!data_) return;
    const AnimationData* anim = current_ >= 0 ? &data_->animations[current_] : nullptr;
    for (std::size_t i = 0; i < bones_.size(); ++i) {
        const BoneData& rest = data_->bones[i];
        BoneState& bone = bones_[i];
        KeyframeData key;            // no track: the rest pose, first display, visible
        if (anim && !anim->tracks[i].empty()) {
            const std::vector<KeyframeData>& track = anim->tracks[i];
            // The last keyframe at or before time_; before the first, the first holds.
            auto next = std::upper_bound(track.begin(), track.end(), time_,
                                         [](float t, const KeyframeData& k) { return t < k.t; });
            if (next == track.begin()) {
                key = track.front();
            } else {
                const KeyframeData& a = *(next - 1);
                // The full copy makes display and visible switch in steps at each keyframe, and
                // holds the last keyframe once no next one exists.
                key = a;
                if (next != track.end() && next->t > a.t) {
                    float f = (time_ - a.t) / (next->t - a.t);
                    key.x = lerp(a.x, next->x, f);
                    key.y = lerp(a.y, next->y, f);
                    // Degrees are blended as plain numbers, not the shortest way round: from 350
                    // to 10 the midpoint is 180.
                    key.rotation = lerp(a.rotation, next->rotation, f);
                    key.scaleX = lerp(a.scaleX, next->scaleX, f);
                    key.scaleY = lerp(a.scaleY, next->scaleY, f);
                }
            }
        }
        bone.x = rest.x + key.x;
        bone.y = rest.y + key.y;
        bone.rotation = rest.rotation + key.rotation;
        bone.scaleX = rest.scaleX * key.scaleX;
        bone.scaleY = rest.scaleY * key.scaleY;
        bone.display = key.display;
        bone.keyVisible = key.visible;
        Transform local = boneLocal(bone.x, bone.y, bone.rotation, bone.scaleX, bone.scaleY);
        // Works in one pass because parents precede their children, so the parent's transform
        // already belongs to this pose.
        bone.toArmature = rest.parent >= 0 ? bones_[rest.parent].toArmature * local : local;
    }
}

int Armature::findBone(const std::string& bone) const {
    return data_ ? data_->boneIndex(bone) : -1;
}

void Armature::setBoneVisible(const std::string& bone, bool visible) {
    int i = findBone(bone);
    if (i < 0) {
        ENG_LOGW(kTag, "armature \"%s\": no bone \"%s\" to show or hide", name_.c_str(), bone.c_str());
        return;
    }
    // applyPose never touches this flag, so the setting survives a change of animation.
    bones_[i].userVisible = visible;
}

bool Armature::isBoneVisible(const std::string& bone) const {
    int i = findBone(bone);
    return i >= 0 && bones_[i].userVisible;
}

bool Armature::isBoneShown(const std::string& bone) const {
    int i = findBone(bone);
    if (i < 0) return false;
    const BoneState& b = bones_[i];
    // The same conditions as in draw; change both together. The node's own visibility is not
    // considered.
    return b.userVisible && b.keyVisible && b.display >= 0 &&
           b.display < static_cast<int>(b.sprites.size()) && b.sprites[b.display];
}

bool Armature::hasBone(const std::string& bone) const { return findBone(bone) >= 0; }

std::vector<std::string> Armature::getBoneNames() const {
    std::vector<std::string> names;
    if (data_)
        for (const BoneData& b : data_->bones) names.push_back(b.name);
    return names;
}

int Armature::getBoneDisplayIndex(const std::string& bone) const {
    int i = findBone(bone);
    return i >= 0 ? bones_[i].display : -1;
}

Transform Armature::getBoneTransform(const std::string& bone) const {
    int i = findBone(bone);
    // An unknown bone gives identity, which a real bone may also have; hasBone tells them apart.
    return i >= 0 ? bones_[i].toArmature : Transform::identity();
}

void Armature::draw(Renderer& r, const DrawState& self) {
    for (int i : drawOrder_) {
        const BoneState& b = bones_[i];
        // The display index comes straight from the keyframe, so it is range-checked here before
        // it is used.
        if (!b.userVisible || !b.keyVisible || b.display < 0 ||
            b.display >= static_cast<int>(b.sprites.size()) || !b.sprites[b.display])
            continue;
        // The bones' sprites stand in for children: they take what children would.
        DrawState state;
        state.world = self.world * b.toArmature;
        state.opacity = isCascadeOpacityEnabled() ? self.opacity : 1.0f;
        state.color = isCascadeColorEnabled() ? self.color : Color3B{};
        b.sprites[b.display]->visit(r, state);
    }
}

}  // namespace eng
