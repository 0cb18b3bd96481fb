// Emitter settings read from ".plist" emitter files (see engine/README.md), and the
// process-wide cache that holds them by file name. A file is read and parsed on the
// first ask only: the systems made of it afterwards share the one read-only value.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "engine/base/Geometry.h"

namespace eng {

// One emitter file's settings, after defaults and range checks.
struct EmitterData {
    int maxParticles = 0;
    float duration = -1;             // seconds; -1: for ever
    int emitterType = 0;             // 0 gravity, 1 radial
    float angle = 0, angleVar = 0, speed = 0, speedVar = 0;
    Vec2 gravity, sourcePosVar;
    float radialAccel = 0, radialAccelVar = 0, tangentialAccel = 0, tangentialAccelVar = 0;
    float life = 0, lifeVar = 0;
    float startSize = 0, startSizeVar = 0, endSize = -1, endSizeVar = 0;
    float startColor[4] = {1, 1, 1, 1}, startColorVar[4] = {0, 0, 0, 0};
    float endColor[4] = {1, 1, 1, 1}, endColorVar[4] = {0, 0, 0, 0};
    float startSpin = 0, startSpinVar = 0, endSpin = 0, endSpinVar = 0;
    float maxRadius = 0, maxRadiusVar = 0, minRadius = 0;
    float rotatePerSecond = 0, rotatePerSecondVar = 0;
    float emissionRate = 0;          // particles per second
    bool additive = false;           // blendFuncDestination 1
    std::string texture;             // the picture's asset name as found; "" if none or missing
    bool textureMissing = false;     // a picture was named but not found
};

class EmitterDataCache {
public:
    static EmitterDataCache& getInstance();

    // The settings of an emitter file by the name asked for, read through the search
    // paths on the first ask only. A missing or broken file logs one line and gives
    // nullptr, then and on every later ask (without a line) until clear().
    std::shared_ptr<const EmitterData> get(const std::string& plistFile);
    // Whether the file has been read (whole or broken), without reading it.
    bool isRead(const std::string& plistFile) const { return data_.count(plistFile) != 0; }
    // Forgets every file (tests, engine reset); systems keep the settings they hold.
    void clear();

    // Parses an emitter file's text, not cached; `where` names it in the log line and
    // its folder is where the picture is looked up first. nullptr (logged) if refused.
    static std::shared_ptr<EmitterData> parse(const std::string& text, const std::string& where);

private:
    std::unordered_map<std::string, std::shared_ptr<const EmitterData>> data_;  // nullptr: broken
};

}  // namespace eng
