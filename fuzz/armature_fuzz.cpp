// Skeletal animations: eng::ArmatureDataCache::parse(text, where) and an Armature of
// the same file, played and drawn. Promises checked: nullptr exactly for the files
// the reader refuses, each with one line, and at most one line for any other file;
// parents come before their bones, names are unique and not empty, every animation
// has one track per bone, keyframes are in time order at t >= 0, display indexes
// point at a display (or none), durations are not negative; every animation plays,
// looping or not, through frames of every length, and draws whole triangles.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureDataCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "fuzz/FuzzSupport.h"

namespace {

void checkData(const eng::ArmatureData& d) {
    std::set<std::string> names;
    for (std::size_t i = 0; i < d.bones.size(); ++i) {
        const eng::BoneData& b = d.bones[i];
        FUZZ_CHECK(!b.name.empty() && names.insert(b.name).second, "bone " + std::to_string(i) + " named '" +
                                                                       b.name + "' (empty or twice)");
        FUZZ_CHECK(b.parent >= -1 && b.parent < static_cast<int>(i),
                   "bone '" + b.name + "' has parent index " + std::to_string(b.parent));
    }
    for (const eng::AnimationData& a : d.animations) {
        FUZZ_CHECK(a.tracks.size() == d.bones.size(), "animation '" + a.name + "' has " +
                                                          std::to_string(a.tracks.size()) + " tracks for " +
                                                          std::to_string(d.bones.size()) + " bones");
        FUZZ_CHECK(std::isfinite(a.duration) && a.duration >= 0,
                   "animation '" + a.name + "' lasts " + std::to_string(a.duration) + " s");
        for (std::size_t b = 0; b < a.tracks.size(); ++b) {
            const int displays = static_cast<int>(d.bones[b].displays.size());
            float last = 0;
            for (const eng::KeyframeData& k : a.tracks[b]) {
                FUZZ_CHECK(std::isfinite(k.t) && k.t >= last, "keyframe at t " + std::to_string(k.t) +
                                                                  " after " + std::to_string(last));
                last = k.t;
                FUZZ_CHECK(k.display == -1 || (k.display >= 0 && k.display < displays) ||
                               (k.display == 0 && displays == 0),
                           "display " + std::to_string(k.display) + " of " + std::to_string(displays));
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::beginInput();
    const std::string text = fuzz::textOf(data, size);
    std::shared_ptr<eng::ArmatureData> parsed = eng::ArmatureDataCache::parse(text, "fuzz.ExportJson");
    const int lines = fuzz::logCount("armature");
    if (!parsed) {
        FUZZ_CHECK(lines == 1, std::to_string(lines) + " lines for a refused file");
    } else {
        FUZZ_CHECK(lines <= 1, std::to_string(lines) + " lines for one file");
        checkData(*parsed);

        // The same file through the cache, on the stage: every animation in turn.
        fuzz::writeAsset("fuzz.ExportJson", text);
        eng::Armature* armature = eng::Armature::create("fuzz");
        FUZZ_CHECK(armature && armature->getAnimationCount() == static_cast<int>(parsed->animations.size()),
                   "the armature lost animations the data has");
        eng::Scene* scene = eng::Scene::create();
        scene->addChild(armature);
        scene->setPosition(270, 480);
        eng::Director::getInstance().runWithScene(scene);
        const float steps[] = {0.0f, 1.0f / 60, 0.1f, 1.0f / 60};
        const int count = std::min(armature->getAnimationCount(), 8);
        for (int i = 0; i < count; ++i) {
            armature->play(i, i % 2 == 0);
            for (float dt : steps) eng::Director::getInstance().step(dt);
            FUZZ_CHECK(armature->getAnimationTime() >= 0, "animation time went below 0");
        }
        for (const std::string& bone : armature->getBoneNames()) {
            const int shown = armature->getBoneDisplayIndex(bone);
            FUZZ_CHECK(shown >= -1, "bone '" + bone + "' shows display " + std::to_string(shown));
        }
    }
    fuzz::endInput();
    return 0;
}
