// A skeletal animation node: bones with parents, each drawn as a sprite of its
// current display frame in bone z order, and animations played by index. Time
// advances from the node's per-frame update (scheduled when it enters the stage),
// so pause()/resume() of the node freeze and continue the animation.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/armature/ArmatureDataCache.h"
#include "engine/base/Geometry.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Node.h"

namespace eng {

class Armature : public Node {
public:
    // The armature of "name.ExportJson", loaded through ArmatureDataCache::getInstance()
    // if not loaded yet. An unknown name or a broken file logs one line and gives an
    // empty armature (no bones, no animations); an empty name gives one without a
    // line. Never nullptr.
    static Armature* create(const std::string& name);

    // Starts animation `index` from its first frame at once (no blending). loop false:
    // plays once and holds the last frame. An index out of range logs and does nothing.
    void play(int index, bool loop);
    void stop();                                  // holds the current pose
    int getCurrentAnimation() const { return current_; }   // -1: none yet
    bool isPlaying() const { return playing_; }
    bool isLooping() const { return loop_; }
    float getAnimationTime() const { return time_; }      // seconds into the animation
    int getAnimationCount() const;
    const std::string& getArmatureName() const { return name_; }

    // Shows or hides a bone's display; combined with the keyframes' visibility (the
    // bone is drawn only if both say visible). An unknown bone logs one line.
    void setBoneVisible(const std::string& bone, bool visible);
    bool isBoneVisible(const std::string& bone) const;    // the setting; false if unknown
    bool isBoneShown(const std::string& bone) const;      // drawn now: setting, keyframe, display
    bool hasBone(const std::string& bone) const;
    std::vector<std::string> getBoneNames() const;        // in file order
    int getBoneDisplayIndex(const std::string& bone) const;  // current display, -1: none
    Transform getBoneTransform(const std::string& bone) const;  // bone to armature space

    void onEnter() override;
    void update(float dt) override;
    void draw(Renderer& r, const DrawState& self) override;
    const char* getKind() const override { return "Armature"; }

    bool init() override;

protected:
    Armature() = default;
    ~Armature() override;

private:
    struct BoneState {
        float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;  // current local pose
        int display = 0;
        bool keyVisible = true;      // from the keyframes
        bool userVisible = true;     // setBoneVisible
        Transform toArmature;        // bone to armature space
        std::vector<RefPtr<Sprite>> sprites;  // one per display, null if its frame is missing
    };

    bool initWithName(const std::string& name);
    void applyPose();                // current animation at time_ -> bone states
    int findBone(const std::string& bone) const;

    std::string name_;
    std::shared_ptr<const ArmatureData> data_;
    std::vector<BoneState> bones_;
    std::vector<int> drawOrder_;     // bone indexes by z, then file order
    int current_ = -1;
    bool playing_ = false;
    bool loop_ = false;
    float time_ = 0;
};

}  // namespace eng
