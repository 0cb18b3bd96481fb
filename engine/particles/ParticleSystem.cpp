#include "engine/particles/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>

#include "engine/base/Log.h"
#include "engine/base/Plist.h"
#include "engine/files/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"

namespace eng {

namespace {

constexpr const char* kTag = "particles";
constexpr float kPi = 3.14159265358979f;
constexpr int kMaxParticlesCap = 10000;   // a typo of extra zeros must not eat the memory

// The engine's particle random source: one for all systems, apart from lrand48.
std::mt19937& randomSource() {
    static std::mt19937 source(5489u);
    return source;
}

// Uniform in [-1, 1), computed by hand so that a seed gives the same run everywhere.
float rand11() {
    return static_cast<float>(static_cast<double>(randomSource()()) / 2147483648.0 - 1.0);
}

float radians(float degrees) { return degrees * kPi / 180.0f; }

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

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

ParticleSystem* ParticleSystem::create() {
    return initAndAutorelease(new ParticleSystem());
}

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    ParticleSystem* system = create();
    if (system) system->initWithFile(plistFile);
    return system;
}

ParticleSystem* ParticleSystem::createFromText(const std::string& text, const std::string& plistFile) {
    ParticleSystem* system = create();
    if (system) system->initWithText(text, plistFile);
    return system;
}

void ParticleSystem::seed(unsigned value) { randomSource().seed(value); }

ParticleSystem::~ParticleSystem() = default;

bool ParticleSystem::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0, 0));
    return true;
}

bool ParticleSystem::initWithFile(const std::string& plistFile) {
    if (!FileUtils::getInstance().exists(plistFile)) {
        ENG_LOGE(kTag, "%s: emitter file not found", plistFile.c_str());
        return false;
    }
    auto text = FileUtils::getInstance().readText(plistFile);
    if (!text) return false;      // FileUtils has told why
    return initWithText(*text, plistFile);
}

bool ParticleSystem::initWithText(const std::string& text, const std::string& plistFile) {
    plist::Value root;
    std::string error;
    if (!plist::parse(text, &root, &error)) {
        ENG_LOGE(kTag, "%s: not an emitter property list: %s", plistFile.c_str(), error.c_str());
        return false;
    }
    if (root.type != plist::Value::Type::Dict) {
        ENG_LOGE(kTag, "%s: not an emitter property list: the top level is not a dict",
                 plistFile.c_str());
        return false;
    }

    EmitterReader in(root);
    float maxParticles = in.number("maxParticles", 100);
    if (maxParticles < 0 || maxParticles > kMaxParticlesCap) {
        // Shown as read: a value beyond long (1e30) can't be converted to one.
        char shown[32];
        std::snprintf(shown, sizeof shown, "%g", maxParticles);
        in.problem(std::string("maxParticles ") + shown + " out of 0.." + std::to_string(kMaxParticlesCap));
        maxParticles = std::clamp(maxParticles, 0.0f, static_cast<float>(kMaxParticlesCap));
    }
    maxParticles_ = static_cast<int>(maxParticles);
    duration_ = in.number("duration", -1);
    if (duration_ < 0) duration_ = -1;
    float type = in.number("emitterType", 0);
    if (type != 0 && type != 1) {
        in.problem("emitterType must be 0 (gravity) or 1 (radial)");
        type = 0;
    }
    emitterType_ = static_cast<int>(type);
    angle_ = in.number("angle", 90);
    angleVar_ = in.number("angleVariance", 0);
    speed_ = in.number("speed", 0);
    speedVar_ = in.number("speedVariance", 0);
    gravity_ = Vec2(in.number("gravityx", 0), in.number("gravityy", 0));
    radialAccel_ = in.number("radialAcceleration", 0);
    radialAccelVar_ = in.number("radialAccelVariance", 0);
    tangentialAccel_ = in.number("tangentialAcceleration", 0);
    tangentialAccelVar_ = in.number("tangentialAccelVariance", 0);
    life_ = in.number("particleLifespan", 1);
    if (life_ < 0) {
        in.problem("particleLifespan is negative");
        life_ = 0;
    }
    lifeVar_ = in.number("particleLifespanVariance", 0);
    startSize_ = in.number("startParticleSize", 16);
    startSizeVar_ = in.number("startParticleSizeVariance", 0);
    endSize_ = in.number("finishParticleSize", -1);
    endSizeVar_ = in.number("finishParticleSizeVariance", 0);

    static const char* const kChannels[4] = {"Red", "Green", "Blue", "Alpha"};
    for (int i = 0; i < 4; ++i) {
        std::string ch = kChannels[i];
        startColor_[i] = in.number(("startColor" + ch).c_str(), 1);
        startColorVar_[i] = in.number(("startColorVariance" + ch).c_str(), 0);
        endColor_[i] = in.number(("finishColor" + ch).c_str(), startColor_[i]);
        endColorVar_[i] = in.number(("finishColorVariance" + ch).c_str(), 0);
    }
    startSpin_ = in.number("rotationStart", 0);
    startSpinVar_ = in.number("rotationStartVariance", 0);
    endSpin_ = in.number("rotationEnd", startSpin_);
    endSpinVar_ = in.number("rotationEndVariance", 0);
    sourcePosVar_ = Vec2(in.number("sourcePositionVariancex", 0),
                         in.number("sourcePositionVariancey", 0));
    maxRadius_ = in.number("maxRadius", 0);
    maxRadiusVar_ = in.number("maxRadiusVariance", 0);
    minRadius_ = in.number("minRadius", 0);
    rotatePerSecond_ = in.number("rotatePerSecond", 0);
    rotatePerSecondVar_ = in.number("rotatePerSecondVariance", 0);

    float defaultRate = life_ > 0 ? static_cast<float>(maxParticles_) / life_ : 0.0f;
    emissionRate_ = in.number("emissionRate", defaultRate);
    if (emissionRate_ < 0) {
        in.problem("emissionRate is negative");
        emissionRate_ = defaultRate;
    }
    in.number("blendFuncSource", 770);
    additive_ = in.number("blendFuncDestination", 771) == 1;

    // The picture is looked up next to the emitter file first, then by its bare name.
    std::string texture = in.string("textureFileName");
    if (!texture.empty()) {
        const std::string name = FileUtils::getInstance().nameBeside(plistFile, texture);
        if (!FileUtils::getInstance().exists(name)) {
            in.problem("texture \"" + texture + "\" not found");
            textureMissing_ = true;
        } else {
            // A picture that fails to decode is reported by the texture cache itself.
            texture_ = TextureCache::getInstance().addImage(name);
            textureMissing_ = !texture_;
            if (texture_)
                texRect_ = Rect(0, 0, static_cast<float>(texture_->getWidth()),
                                static_cast<float>(texture_->getHeight()));
        }
    }

    std::string problems = in.summary();
    if (!problems.empty()) ENG_LOGW(kTag, "%s: %s", plistFile.c_str(), problems.c_str());

    empty_ = false;
    resetSystem();
    return true;
}

void ParticleSystem::setTextureWithRect(const std::string& imageFile, Rect rectPixels) {
    texture_ = TextureCache::getInstance().addImage(imageFile);
    textureMissing_ = !texture_;
    texRect_ = rectPixels;
}

void ParticleSystem::stopSystem() {
    active_ = false;
    elapsed_ = duration_ >= 0 ? duration_ : elapsed_;
    emitCounter_ = 0;
}

void ParticleSystem::resetSystem() {
    particles_.clear();
    elapsed_ = 0;
    emitCounter_ = 0;
    active_ = !empty_;
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    if (!Director::getInstance().getScheduler().isUpdateScheduled(this)) scheduleUpdate();
}

void ParticleSystem::addParticle() {
    Particle p;
    p.timeToLive = std::max(0.0f, life_ + lifeVar_ * rand11());
    p.pos = Vec2(sourcePosVar_.x * rand11(), sourcePosVar_.y * rand11());
    p.start = Vec2(0, 0);

    float startColor[4], endColor[4];
    for (int i = 0; i < 4; ++i) startColor[i] = clamp01(startColor_[i] + startColorVar_[i] * rand11());
    for (int i = 0; i < 4; ++i) endColor[i] = clamp01(endColor_[i] + endColorVar_[i] * rand11());
    float life = p.timeToLive > 0 ? p.timeToLive : 1.0f;
    for (int i = 0; i < 4; ++i) {
        p.color[i] = startColor[i];
        p.deltaColor[i] = (endColor[i] - startColor[i]) / life;
    }

    p.size = std::max(0.0f, startSize_ + startSizeVar_ * rand11());
    if (endSize_ < 0) {
        p.deltaSize = 0;          // finishParticleSize -1: the particle keeps its size
    } else {
        float end = std::max(0.0f, endSize_ + endSizeVar_ * rand11());
        p.deltaSize = (end - p.size) / life;
    }

    float spinStart = startSpin_ + startSpinVar_ * rand11();
    float spinEnd = endSpin_ + endSpinVar_ * rand11();
    p.rotation = spinStart;
    p.deltaRotation = (spinEnd - spinStart) / life;

    float a = radians(angle_ + angleVar_ * rand11());
    if (emitterType_ == 0) {
        float speed = speed_ + speedVar_ * rand11();
        p.dir = Vec2(std::cos(a) * speed, std::sin(a) * speed);
        p.radialAccel = radialAccel_ + radialAccelVar_ * rand11();
        p.tangentialAccel = tangentialAccel_ + tangentialAccelVar_ * rand11();
    } else {
        float startRadius = maxRadius_ + maxRadiusVar_ * rand11();
        p.radius = startRadius;
        p.deltaRadius = (minRadius_ - startRadius) / life;
        p.angle = a;
        p.degreesPerSecond = radians(rotatePerSecond_ + rotatePerSecondVar_ * rand11());
        p.pos = p.start + Vec2(-std::cos(a) * p.radius, -std::sin(a) * p.radius);
    }
    particles_.push_back(p);
}

void ParticleSystem::update(float dt) {
    if (dt < 0) dt = 0;

    // Living particles first, so that a particle born this frame starts from its birth state.
    for (Particle& p : particles_) {
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) continue;
        if (emitterType_ == 0) {
            Vec2 radial;
            float len = std::sqrt(p.pos.x * p.pos.x + p.pos.y * p.pos.y);
            if (len > 0) radial = Vec2(p.pos.x / len, p.pos.y / len);
            Vec2 tangential(-radial.y, radial.x);
            Vec2 accel = radial * p.radialAccel + tangential * p.tangentialAccel + gravity_;
            p.dir = p.dir + accel * dt;
            p.pos = p.pos + p.dir * dt;
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            p.pos = p.start + Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
        }
        for (int i = 0; i < 4; ++i) p.color[i] = clamp01(p.color[i] + p.deltaColor[i] * dt);
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
    }
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [](const Particle& p) { return p.timeToLive <= 0; }),
                     particles_.end());

    if (active_) {
        // A finite system emits only during its duration, also within the last frame.
        float emitTime = dt;
        if (duration_ >= 0) emitTime = std::clamp(duration_ - elapsed_, 0.0f, dt);
        elapsed_ += dt;
        if (emissionRate_ > 0 && static_cast<int>(particles_.size()) < maxParticles_) {
            emitCounter_ += emitTime * emissionRate_;
            // The tolerance keeps 10 frames of 0.1 s at 10 per second at exactly 10.
            while (emitCounter_ >= 1.0f - 1e-4f &&
                   static_cast<int>(particles_.size()) < maxParticles_) {
                addParticle();
                emitCounter_ -= 1.0f;
            }
            if (static_cast<int>(particles_.size()) >= maxParticles_) emitCounter_ = 0;
        } else {
            emitCounter_ = 0;
        }
        if (duration_ >= 0 && elapsed_ >= duration_ - 1e-6f) active_ = false;
    }

    if (!active_ && particles_.empty() && autoRemove_ && getParent()) {
        // The parent may hold the last share: keep this system alive until the frame ends.
        retain();
        removeFromParent(true);
        autorelease();
    }
}

void ParticleSystem::draw(Renderer& r, const DrawState& self) {
    if (particles_.empty() || textureMissing_) return;
    Texture* texture = texture_.get();
    if (texture && !texture->getHandle()) return;   // sized but never decoded: no renderer
    float tw = texture ? static_cast<float>(texture->getWidth()) : 0.0f;
    float th = texture ? static_cast<float>(texture->getHeight()) : 0.0f;
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;     // uv origin at the picture's top-left
    if (texture && tw > 0 && th > 0) {
        u0 = texRect_.getMinX() / tw;
        u1 = texRect_.getMaxX() / tw;
        v0 = texRect_.getMinY() / th;
        v1 = texRect_.getMaxY() / th;
    }

    vertices_.clear();
    indices_.clear();
    vertices_.reserve(particles_.size() * 4);
    indices_.reserve(particles_.size() * 6);
    for (const Particle& p : particles_) {
        Color4B c{static_cast<std::uint8_t>(std::lround(p.color[0] * 255)),
                  static_cast<std::uint8_t>(std::lround(p.color[1] * 255)),
                  static_cast<std::uint8_t>(std::lround(p.color[2] * 255)),
                  static_cast<std::uint8_t>(std::lround(p.color[3] * self.opacity * 255))};
        if (c.a == 0 || p.size <= 0) continue;
        float h = p.size / 2;
        float rad = radians(p.rotation);
        float cs = std::cos(rad), sn = std::sin(rad);
        // Corners bottom-left, bottom-right, top-right, top-left, turned clockwise.
        const Vec2 corners[4] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
        const Vec2 uvs[4] = {{u0, v1}, {u1, v1}, {u1, v0}, {u0, v0}};
        int base = static_cast<int>(vertices_.size());
        for (int i = 0; i < 4; ++i) {
            Vec2 local(p.pos.x + corners[i].x * cs + corners[i].y * sn,
                       p.pos.y - corners[i].x * sn + corners[i].y * cs);
            vertices_.push_back(Vertex{self.world.apply(local), uvs[i], c});
        }
        for (int i : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + i);
    }
    if (vertices_.empty()) return;
    r.drawTriangles(texture, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                    static_cast<int>(indices_.size()),
                    additive_ ? BlendMode::Additive : BlendMode::Normal);
}

}  // namespace eng
