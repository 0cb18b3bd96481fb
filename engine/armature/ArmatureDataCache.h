// Skeletal animation data read from ".ExportJson" files (see engine/README.md), and
// the process-wide cache that holds it by name. Loading a name that is already
// loaded is harmless: the data is kept and nothing is read again.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace eng {

struct BoneDisplayData {
    std::string frame;               // sprite-sheet frame name
};

struct BoneData {
    std::string name;
    int parent = -1;                 // index into ArmatureData::bones; -1: the root
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;  // rest pose, parent space
    int z = 0;
    std::vector<BoneDisplayData> displays;
};

struct KeyframeData {
    float t = 0;                     // seconds from the start of the animation
    float x = 0, y = 0, rotation = 0;  // added to the rest pose
    float scaleX = 1, scaleY = 1;    // multiply the rest pose
    int display = 0;                 // index into the bone's displays; -1: none
    bool visible = true;
};

struct AnimationData {
    std::string name;
    float duration = 0;              // seconds
    std::vector<std::vector<KeyframeData>> tracks;  // per bone index; empty: rest pose
};

struct ArmatureData {
    std::string name;
    std::vector<BoneData> bones;     // parents before children
    std::vector<AnimationData> animations;  // addressed by index, in file order
    int boneIndex(const std::string& name) const;  // -1 if absent
};

class ArmatureDataCache {
public:
    static ArmatureDataCache& getInstance();

    // Loads "name.ExportJson" (the ".ExportJson" suffix may be given or left out)
    // through the search paths unless that name is loaded already. A missing or
    // broken file logs one line and returns false (later calls for it return false
    // without a line until clear() or remove()); the cache is left as it was.
    bool load(const std::string& file);
    bool has(const std::string& name) const;
    // The loaded data for a name, nullptr if not loaded. Shared: an Armature keeps
    // its data alive even if the cache is cleared.
    std::shared_ptr<const ArmatureData> get(const std::string& name) const;
    void remove(const std::string& name);
    void clear();

    // Parses the content of an ".ExportJson" file; `where` names it in the log line.
    static std::shared_ptr<ArmatureData> parse(const std::string& text, const std::string& where);

private:
    std::unordered_map<std::string, std::shared_ptr<const ArmatureData>> data_;
    std::unordered_set<std::string> failed_;   // names whose file was missing or broken
};

}  // namespace eng
