#include "engine/particles/EmitterDataCache.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "engine/base/Log.h"
#include "engine/base/Plist.h"
#include "engine/files/FileUtils.h"

namespace eng {

namespace {

constexpr const char* kTag = "particles";
constexpr int kMaxParticlesCap = 10000;   // a typo of extra zeros must not eat the memory

// Finite and inside float's range (1e300 would turn into an infinity).
bool fitsFloat(double d) { return std::isfinite(d) && std::fabs(d) <= std::numeric_limits<float>::max(); }

// Reads the emitter keys, keeping the first problem found for the one log line.
class EmitterReader {
public:
    explicit EmitterReader(const plist::Value& root) : root_(root) {}

    float number(const char* key, float def) {
        const plist::Value* v = root_.find(key);
        if (!v) return def;
        switch (v->type) {
            case plist::Value::Type::Integer:
            case plist::Value::Type::Real:
            case plist::Value::Type::Bool:
                if (fitsFloat(v->number)) return static_cast<float>(v->number);
                break;
            case plist::Value::Type::String: {
                char* end = nullptr;
                double d = std::strtod(v->str.c_str(), &end);
                if (end != v->str.c_str() && *end == '\0' && fitsFloat(d))
                    return static_cast<float>(d);
                break;
            }
            default:
                break;
        }
        problem(std::string(key) + " is not a number");
        return def;
    }

    std::string string(const char* key) {
        const plist::Value* v = root_.find(key);
        if (!v) return "";
        if (v->type != plist::Value::Type::String) {
            problem(std::string(key) + " is not a string");
            return "";
        }
        return v->str;
    }

    void problem(const std::string& what) {
        if (problems_++ == 0) first_ = what;
    }

    // "" when the file was clean; else the first problem and how many more there were.
    std::string summary() const {
        if (problems_ == 0) return "";
        std::string s = first_;
        if (problems_ > 1) s += " (and " + std::to_string(problems_ - 1) + " more problems)";
        return s;
    }

private:
    const plist::Value& root_;
    int problems_ = 0;
    std::string first_;
};

}  // namespace

EmitterDataCache& EmitterDataCache::getInstance() {
    static EmitterDataCache cache;
    return cache;
}

std::shared_ptr<const EmitterData> EmitterDataCache::get(const std::string& plistFile) {
    auto it = data_.find(plistFile);
    if (it != data_.end()) return it->second;   // a broken file was told once already

    std::shared_ptr<const EmitterData> data;
    if (!FileUtils::getInstance().exists(plistFile)) {
        ENG_LOGW(kTag, "%s: emitter file not found", plistFile.c_str());
    } else if (auto text = FileUtils::getInstance().readText(plistFile)) {   // else FileUtils has told why
        data = parse(*text, plistFile);
    }
    data_.emplace(plistFile, data);
    return data;
}

void EmitterDataCache::clear() { data_.clear(); }

std::shared_ptr<EmitterData> EmitterDataCache::parse(const std::string& text, const std::string& where) {
    plist::Value root;
    std::string error;
    if (!plist::parse(text, &root, &error)) {
        ENG_LOGW(kTag, "%s: not an emitter property list: %s", where.c_str(), error.c_str());
        return nullptr;
    }
    if (root.type != plist::Value::Type::Dict) {
        ENG_LOGW(kTag, "%s: not an emitter property list: the top level is not a dict", where.c_str());
        return nullptr;
    }

    auto data = std::make_shared<EmitterData>();
    EmitterData& d = *data;
    EmitterReader in(root);
    float maxParticles = in.number("maxParticles", 100);
    if (maxParticles < 0 || maxParticles > kMaxParticlesCap) {
        // Shown as read: a value beyond long (1e30) can't be converted to one.
        char shown[32];
        std::snprintf(shown, sizeof shown, "%g", maxParticles);
        in.problem(std::string("maxParticles ") + shown + " out of 0.." + std::to_string(kMaxParticlesCap));
        maxParticles = std::clamp(maxParticles, 0.0f, static_cast<float>(kMaxParticlesCap));
    }
    d.maxParticles = static_cast<int>(maxParticles);
    d.duration = in.number("duration", -1);
    if (d.duration < 0) d.duration = -1;
    float type = in.number("emitterType", 0);
    if (type != 0 && type != 1) {
        in.problem("emitterType must be 0 (gravity) or 1 (radial)");
        type = 0;
    }
    d.emitterType = static_cast<int>(type);
    d.angle = in.number("angle", 90);
    d.angleVar = in.number("angleVariance", 0);
    d.speed = in.number("speed", 0);
    d.speedVar = in.number("speedVariance", 0);
    d.gravity = Vec2(in.number("gravityx", 0), in.number("gravityy", 0));
    d.radialAccel = in.number("radialAcceleration", 0);
    d.radialAccelVar = in.number("radialAccelVariance", 0);
    d.tangentialAccel = in.number("tangentialAcceleration", 0);
    d.tangentialAccelVar = in.number("tangentialAccelVariance", 0);
    d.life = in.number("particleLifespan", 1);
    if (d.life < 0) {
        in.problem("particleLifespan is negative");
        d.life = 0;
    }
    d.lifeVar = in.number("particleLifespanVariance", 0);
    d.startSize = in.number("startParticleSize", 16);
    d.startSizeVar = in.number("startParticleSizeVariance", 0);
    d.endSize = in.number("finishParticleSize", -1);
    d.endSizeVar = in.number("finishParticleSizeVariance", 0);

    static const char* const kChannels[4] = {"Red", "Green", "Blue", "Alpha"};
    for (int i = 0; i < 4; ++i) {
        std::string ch = kChannels[i];
        d.startColor[i] = in.number(("startColor" + ch).c_str(), 1);
        d.startColorVar[i] = in.number(("startColorVariance" + ch).c_str(), 0);
        d.endColor[i] = in.number(("finishColor" + ch).c_str(), d.startColor[i]);
        d.endColorVar[i] = in.number(("finishColorVariance" + ch).c_str(), 0);
    }
    d.startSpin = in.number("rotationStart", 0);
    d.startSpinVar = in.number("rotationStartVariance", 0);
    d.endSpin = in.number("rotationEnd", d.startSpin);
    d.endSpinVar = in.number("rotationEndVariance", 0);
    d.sourcePosVar = Vec2(in.number("sourcePositionVariancex", 0), in.number("sourcePositionVariancey", 0));
    d.maxRadius = in.number("maxRadius", 0);
    d.maxRadiusVar = in.number("maxRadiusVariance", 0);
    d.minRadius = in.number("minRadius", 0);
    d.rotatePerSecond = in.number("rotatePerSecond", 0);
    d.rotatePerSecondVar = in.number("rotatePerSecondVariance", 0);

    float defaultRate = d.life > 0 ? static_cast<float>(d.maxParticles) / d.life : 0.0f;
    d.emissionRate = in.number("emissionRate", defaultRate);
    if (d.emissionRate < 0) {
        in.problem("emissionRate is negative");
        d.emissionRate = defaultRate;
    }
    in.number("blendFuncSource", 770);
    d.additive = in.number("blendFuncDestination", 771) == 1;

    // The picture is looked up next to the emitter file first, then by its bare name.
    std::string texture = in.string("textureFileName");
    if (!texture.empty()) {
        const std::string name = FileUtils::getInstance().nameBeside(where, texture);
        if (FileUtils::getInstance().exists(name)) {
            d.texture = name;
        } else {
            // Named once, by whoever meets it first (the game may give the same picture
            // to the system again, and the texture cache would say it too).
            if (FileUtils::getInstance().firstReport("missing " + texture)) in.problem("texture \"" + texture + "\" not found");
            d.textureMissing = true;
        }
    }

    std::string problems = in.summary();
    if (!problems.empty()) ENG_LOGW(kTag, "%s: %s", where.c_str(), problems.c_str());
    return data;
}

}  // namespace eng
