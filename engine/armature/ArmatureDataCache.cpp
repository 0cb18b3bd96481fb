/*
 * Reads skeleton files as JSON into ArmatureData and keeps the results under their names without
 * the suffix. load() fetches the text and hands it to parse(), which reads bones before animations
 * because tracks are matched to bones by name and checked against their displays. Broken JSON, a
 * top level that is no object or a missing bones array rejects the file; smaller faults are
 * replaced by defaults and gathered into one log line. Successes and failures are both remembered
 * until remove() or clear().
 */
#include "engine/armature/ArmatureDataCache.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include "engine/base/Log.h"
#include "engine/files/FileUtils.h"

namespace eng {

namespace {

constexpr const char* kTag = "armature";
constexpr const char* kSuffix = ".ExportJson";

// Lets callers name an armature with or without the suffix and reach the same cache entry. The
// match is case-sensitive and takes off one suffix at most; the size test keeps the subtraction
// from wrapping below zero.
std::string stripSuffix(const std::string& file) {
    const std::size_t n = std::char_traits<char>::length(kSuffix);
    if (file.size() >= n && file.compare(file.size() - n, n, kSuffix) == 0)
        return file.substr(0, file.size() - n);
    return file;
}

// Collects the problems of one file; only the first is told, with the count of the rest.
class Problems {
public:
    void add(const std::string& what) {
        if (count_++ == 0) first_ = what;
    }
    bool any() const { return count_ > 0; }
    // Three problems give the first one's text followed by "(and 2 more problems)".
    std::string summary() const {
        std::string s = first_;
        if (count_ > 1) s += " (and " + std::to_string(count_ - 1) + " more problems)";
        return s;
    }

private:
    int count_ = 0;
    std::string first_;
};

using Json = rapidjson::Value;

// A key left out quietly gives the default; a value of the wrong type or size gives it too but is
// recorded. The negated <= also turns away a NaN, for which any comparison is false.
float number(const Json& obj, const char* key, float def, const std::string& where, Problems& p) {
    auto it = obj.FindMember(key);
    if (it == obj.MemberEnd()) return def;
    // A number beyond float's range (1e300) would turn into an infinity.
    if (!it->value.IsNumber() || !(std::fabs(it->value.GetDouble()) <= std::numeric_limits<float>::max())) {
        p.add(where + ": \"" + key + "\" is not a number");
        return def;
    }
    return static_cast<float>(it->value.GetDouble());
}

// A whole number, clamped well inside int so that the conversion is defined.
int integer(const Json& obj, const char* key, int def, const std::string& where, Problems& p) {
    // The fraction is cut off toward zero, so 2.7 becomes 2 and -2.7 becomes -2.
    const float v = number(obj, key, static_cast<float>(def), where, p);
    return static_cast<int>(std::clamp(v, -1.0e9f, 1.0e9f));
}

// A missing key and a wrong type both give an empty string, which the callers treat as absent;
// only the wrong type is recorded.
std::string text(const Json& obj, const char* key, const std::string& where, Problems& p) {
    auto it = obj.FindMember(key);
    if (it == obj.MemberEnd()) return "";
    if (!it->value.IsString()) {
        p.add(where + ": \"" + key + "\" is not a string");
        return "";
    }
    return it->value.GetString();
}

// Only JSON true and false count: a 1 is recorded as a problem and the default is used.
bool flag(const Json& obj, const char* key, bool def, const std::string& where, Problems& p) {
    auto it = obj.FindMember(key);
    if (it == obj.MemberEnd()) return def;
    if (!it->value.IsBool()) {
        p.add(where + ": \"" + key + "\" is not true or false");
        return def;
    }
    return it->value.GetBool();
}

// Rejected bones are left out altogether, so a bone's index is its place among the accepted ones,
// not in the file's array. Links by name still come out right because they are looked up in the
// accepted list.
void readBones(const Json& bones, ArmatureData& out, Problems& p) {
    for (rapidjson::SizeType i = 0; i < bones.Size(); ++i) {
        const Json& b = bones[i];
        std::string where = "bone " + std::to_string(i);
        if (!b.IsObject()) {
            p.add(where + " is not an object");
            continue;
        }
        BoneData bone;
        bone.name = text(b, "name", where, p);
        if (bone.name.empty()) {
            p.add(where + " has no name");
            continue;
        }
        where = "bone \"" + bone.name + "\"";
        // The first listing wins. A second bone of that name could not be reached, since lookups
        // by name stop at the first match.
        if (out.boneIndex(bone.name) >= 0) {
            p.add(where + " is listed twice");
            continue;
        }
        std::string parent = text(b, "parent", where, p);
        if (!parent.empty()) {
            // The search sees only bones accepted so far, so a parent's index is lower than its
            // child's: the bone at index 3 can have parent 0, 1, 2 or -1. That rules out cycles,
            // and a bone naming itself becomes a root. Armature::applyPose depends on this order.
            bone.parent = out.boneIndex(parent);
            // Parents come first in the file; an unknown or later parent makes a root bone.
            if (bone.parent < 0) p.add(where + ": parent \"" + parent + "\" is not listed before it");
        }
        bone.x = number(b, "x", 0, where, p);
        bone.y = number(b, "y", 0, where, p);
        bone.rotation = number(b, "rotation", 0, where, p);
        bone.scaleX = number(b, "scaleX", 1, where, p);
        bone.scaleY = number(b, "scaleY", 1, where, p);
        bone.z = integer(b, "z", 0, where, p);
        auto displays = b.FindMember("displays");
        if (displays != b.MemberEnd()) {
            if (!displays->value.IsArray()) {
                p.add(where + ": \"displays\" is not an array");
            } else {
                for (const Json& d : displays->value.GetArray()) {
                    BoneDisplayData display;
                    // An entry that is not an object leaves the frame name empty; it is then
                    // reported below and keeps its slot like a nameless one.
                    if (d.IsObject()) display.frame = text(d, "frame", where, p);
                    if (display.frame.empty()) p.add(where + ": a display without a \"frame\"");
                    bone.displays.push_back(display);   // kept so that indexes stay right
                }
            }
        }
        out.bones.push_back(std::move(bone));
    }
}

// Keyframes of one track; a key left out keeps the previous keyframe's value.
std::vector<KeyframeData> readTrack(const Json& keys, const BoneData& bone, const std::string& where,
                                    Problems& p) {
    std::vector<KeyframeData> track;
    if (!keys.IsArray()) {
        p.add(where + " is not an array of keyframes");
        return track;
    }
    // Holds the last accepted keyframe, at first the defaults. After {t 0, x 10} a key {t 0.5, y
    // 4} has x 10 and y 4.
    KeyframeData prev;
    for (const Json& k : keys.GetArray()) {
        if (!k.IsObject()) {
            p.add(where + ": a keyframe is not an object");
            continue;
        }
        KeyframeData key = prev;
        // A negative time is raised to 0. Values are inherited in file order, before the sort
        // below, so a key listed late but timed early still takes its gaps from the one listed
        // before it.
        key.t = std::max(0.0f, number(k, "t", prev.t, where, p));
        key.x = number(k, "x", prev.x, where, p);
        key.y = number(k, "y", prev.y, where, p);
        key.rotation = number(k, "rotation", prev.rotation, where, p);
        key.scaleX = number(k, "scaleX", prev.scaleX, where, p);
        key.scaleY = number(k, "scaleY", prev.scaleY, where, p);
        key.display = integer(k, "display", prev.display, where, p);
        // Display 0 of a bone without displays is simply none, as the default says.
        const int displays = static_cast<int>(bone.displays.size());
        // An explicit -1 means no display and passes. With two displays 0 and 1 pass as well,
        // while 2 is reported and becomes -1. An inherited value is not checked again, so one bad
        // index is told once and not for each key after it.
        if (k.HasMember("display") && key.display != -1 && (displays > 0 || key.display != 0) &&
            (key.display < 0 || key.display >= displays)) {
            p.add(where + ": display " + std::to_string(key.display) + " out of range");
            key.display = -1;
        }
        key.visible = flag(k, "visible", prev.visible, where, p);
        track.push_back(key);
        // Taken after the corrections, so later keys inherit the repaired values.
        prev = key;
    }
    // Armature::applyPose searches the track by time and needs it sorted. Being stable, the sort
    // leaves keys of equal time in file order, so the one listed last takes effect.
    std::stable_sort(track.begin(), track.end(),
                     [](const KeyframeData& a, const KeyframeData& b) { return a.t < b.t; });
    return track;
}

void readAnimations(const Json& anims, ArmatureData& out, Problems& p) {
    for (rapidjson::SizeType i = 0; i < anims.Size(); ++i) {
        const Json& a = anims[i];
        std::string where = "animation " + std::to_string(i);
        AnimationData anim;
        // One slot per bone even if the entry turns out broken: applyPose indexes tracks by bone
        // without a check. A slot left empty means the bone's rest pose.
        anim.tracks.resize(out.bones.size());
        // A broken entry still takes its index, so that later animations keep theirs.
        if (!a.IsObject()) {
            p.add(where + " is not an object");
            out.animations.push_back(std::move(anim));
            continue;
        }
        anim.name = text(a, "name", where, p);
        // The latest keyframe time over the animation's tracks, used as its duration if the file
        // gives none: tracks ending at 0.4 and 1.2 give 1.2.
        float lastKey = 0;
        auto tracks = a.FindMember("tracks");
        if (tracks != a.MemberEnd()) {
            if (!tracks->value.IsObject()) {
                p.add(where + ": \"tracks\" is not an object");
            } else {
                for (const auto& m : tracks->value.GetObject()) {
                    std::string bone = m.name.GetString();
                    int index = out.boneIndex(bone);
                    if (index < 0) {
                        p.add(where + ": track for unknown bone \"" + bone + "\"");
                        continue;
                    }
                    // The bone is passed along so that display indexes can be checked against its
                    // list. If a bone has two tracks here, the later one replaces the earlier.
                    anim.tracks[index] = readTrack(m.value, out.bones[index],
                                                   where + " track \"" + bone + "\"", p);
                    if (!anim.tracks[index].empty())
                        lastKey = std::max(lastKey, anim.tracks[index].back().t);
                }
            }
        }
        // A given duration wins over the keyframes: a shorter one cuts playback before the last
        // keys, a longer one holds the last pose until the end. Without keys and without a
        // duration it is 0.
        anim.duration = number(a, "duration", lastKey, where, p);
        if (anim.duration < 0) {
            p.add(where + ": negative duration");
            anim.duration = lastKey;
        }
        out.animations.push_back(std::move(anim));
    }
}

}  // namespace

// A linear search by exact name that gives -1 if nothing matches. It also runs while the bones are
// still being read and then sees only those added so far.
int ArmatureData::boneIndex(const std::string& boneName) const {
    for (std::size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == boneName) return static_cast<int>(i);
    return -1;
}

ArmatureDataCache& ArmatureDataCache::getInstance() {
    static ArmatureDataCache cache;
    return cache;
}

// Returns null only when the file is unusable as a whole. Otherwise the data comes back even with
// problems, each faulty part skipped or set to a default.
std::shared_ptr<ArmatureData> ArmatureDataCache::parse(const std::string& content,
                                                       const std::string& where) {
    rapidjson::Document doc;
    // Iterative parsing: nesting depth cannot exhaust the stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(content.c_str(), content.size());
    if (doc.HasParseError()) {
        ENG_LOGW(kTag, "%s: not JSON: %s at offset %zu", where.c_str(),
                 rapidjson::GetParseError_En(doc.GetParseError()), doc.GetErrorOffset());
        return nullptr;
    }
    const Json& top = doc;   // read through the const view (clang: no ambiguous reversed ==)
    if (!top.IsObject()) {
        ENG_LOGW(kTag, "%s: the top level is not an object", where.c_str());
        return nullptr;
    }
    auto bones = top.FindMember("bones");
    // The array must exist but may be empty, which gives an armature without bones.
    if (bones == top.MemberEnd() || !bones->value.IsArray()) {
        ENG_LOGW(kTag, "%s: no \"bones\" array", where.c_str());
        return nullptr;
    }

    auto data = std::make_shared<ArmatureData>();
    Problems problems;
    // This name is only stored; the cache files the data under the file's name.
    data->name = text(top, "name", "the file", problems);
    // Must come before the animations, whose track lists are sized by the number of bones and
    // filled by bone index.
    readBones(bones->value, *data, problems);
    auto anims = top.FindMember("animations");
    if (anims != top.MemberEnd()) {
        if (anims->value.IsArray())
            readAnimations(anims->value, *data, problems);
        else
            problems.add("\"animations\" is not an array");
    }
    // One line per file, however many problems were found.
    if (problems.any()) ENG_LOGW(kTag, "%s: %s", where.c_str(), problems.summary().c_str());
    return data;
}

bool ArmatureDataCache::load(const std::string& file) {
    std::string name = stripSuffix(file);
    // A cached file is not read again, so a change on disk shows only after remove() or clear().
    if (data_.count(name)) return true;
    if (failed_.count(name)) return false;       // told once already
    std::string fileName = name + kSuffix;
    if (!FileUtils::getInstance().exists(fileName)) {
        ENG_LOGW(kTag, "%s: animation file not found", fileName.c_str());
        // Remembered like a parse failure: a file that turns up later is not looked for until its
        // name is forgotten.
        failed_.insert(name);
        return false;
    }
    auto content = FileUtils::getInstance().readText(fileName);
    if (!content) {               // FileUtils has told why
        failed_.insert(name);
        return false;
    }
    auto data = parse(*content, fileName);
    if (!data) {
        failed_.insert(name);
        return false;
    }
    data_[name] = std::move(data);
    return true;
}

bool ArmatureDataCache::has(const std::string& name) const {
    return data_.count(stripSuffix(name)) > 0;
}

// Gives null for a name not loaded and does not load it. The caller shares ownership, so an
// armature keeps its data after the entry is removed here.
std::shared_ptr<const ArmatureData> ArmatureDataCache::get(const std::string& name) const {
    auto it = data_.find(stripSuffix(name));
    return it == data_.end() ? nullptr : it->second;
}

// Forgets a failure as well, so the next load() tries the file again.
void ArmatureDataCache::remove(const std::string& name) {
    data_.erase(stripSuffix(name));
    failed_.erase(stripSuffix(name));
}

// Armatures already built keep their own share of the data; the next load() of a name reads its
// file anew.
void ArmatureDataCache::clear() {
    data_.clear();
    failed_.clear();
}

}  // namespace eng
