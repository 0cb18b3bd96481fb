#include "engine/particles/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>

#include "engine/base/FrameNotes.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"

namespace eng {

namespace {

constexpr float kPi = 3.14159265358979f;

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

}  // namespace

ParticleSystem* ParticleSystem::create() {
    return initAndAutorelease(new ParticleSystem());
}

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    FrameNotes::Scope note("particles");
    ParticleSystem* system = create();
    if (system) system->initWithData(EmitterDataCache::getInstance().get(plistFile));
    return system;
}

ParticleSystem* ParticleSystem::createFromText(const std::string& text, const std::string& plistFile) {
    ParticleSystem* system = create();
    if (system) system->initWithData(EmitterDataCache::parse(text, plistFile));
    return system;
}

void ParticleSystem::seed(unsigned value) { randomSource().seed(value); }

ParticleSystem::~ParticleSystem() = default;

bool ParticleSystem::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0, 0));
    return true;
}

bool ParticleSystem::initWithData(std::shared_ptr<const EmitterData> data) {
    data_ = std::move(data);
    if (!data_) return false;        // the reader has told what was wrong
    duration_ = data_->duration;
    additive_ = data_->additive;
    textureMissing_ = data_->textureMissing;
    if (!data_->texture.empty()) {
        // A picture that fails to decode is reported by the texture cache itself.
        texture_ = TextureCache::getInstance().addImage(data_->texture);
        textureMissing_ = !texture_;
        if (texture_)
            texRect_ = Rect(0, 0, static_cast<float>(texture_->getWidth()),
                            static_cast<float>(texture_->getHeight()));
    }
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
    active_ = data_ != nullptr;
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    if (!Director::getInstance().getScheduler().isUpdateScheduled(this)) scheduleUpdate();
}

void ParticleSystem::addParticle() {
    const EmitterData& d = *data_;
    Particle p;
    p.timeToLive = std::max(0.0f, d.life + d.lifeVar * rand11());
    p.pos = Vec2(d.sourcePosVar.x * rand11(), d.sourcePosVar.y * rand11());
    p.start = Vec2(0, 0);

    float startColor[4], endColor[4];
    for (int i = 0; i < 4; ++i) startColor[i] = clamp01(d.startColor[i] + d.startColorVar[i] * rand11());
    for (int i = 0; i < 4; ++i) endColor[i] = clamp01(d.endColor[i] + d.endColorVar[i] * rand11());
    float life = p.timeToLive > 0 ? p.timeToLive : 1.0f;
    for (int i = 0; i < 4; ++i) {
        p.color[i] = startColor[i];
        p.deltaColor[i] = (endColor[i] - startColor[i]) / life;
    }

    p.size = std::max(0.0f, d.startSize + d.startSizeVar * rand11());
    if (d.endSize < 0) {
        p.deltaSize = 0;          // finishParticleSize -1: the particle keeps its size
    } else {
        float end = std::max(0.0f, d.endSize + d.endSizeVar * rand11());
        p.deltaSize = (end - p.size) / life;
    }

    float spinStart = d.startSpin + d.startSpinVar * rand11();
    float spinEnd = d.endSpin + d.endSpinVar * rand11();
    p.rotation = spinStart;
    p.deltaRotation = (spinEnd - spinStart) / life;

    float a = radians(d.angle + d.angleVar * rand11());
    if (d.emitterType == 0) {
        float speed = d.speed + d.speedVar * rand11();
        p.dir = Vec2(std::cos(a) * speed, std::sin(a) * speed);
        p.radialAccel = d.radialAccel + d.radialAccelVar * rand11();
        p.tangentialAccel = d.tangentialAccel + d.tangentialAccelVar * rand11();
    } else {
        float startRadius = d.maxRadius + d.maxRadiusVar * rand11();
        p.radius = startRadius;
        p.deltaRadius = (d.minRadius - startRadius) / life;
        p.angle = a;
        p.degreesPerSecond = radians(d.rotatePerSecond + d.rotatePerSecondVar * rand11());
        p.pos = p.start + Vec2(-std::cos(a) * p.radius, -std::sin(a) * p.radius);
    }
    particles_.push_back(p);
}

void ParticleSystem::update(float dt) {
    if (dt < 0) dt = 0;
    if (data_) advance(dt);          // an empty system has nothing to move or emit
    if (!active_ && particles_.empty() && autoRemove_ && getParent()) {
        // The parent may hold the last share: keep this system alive until the frame ends.
        retain();
        removeFromParent(true);
        autorelease();
    }
}

void ParticleSystem::advance(float dt) {
    const EmitterData& d = *data_;
    // Living particles first, so that a particle born this frame starts from its birth state.
    for (Particle& p : particles_) {
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) continue;
        if (d.emitterType == 0) {
            Vec2 radial;
            float len = std::sqrt(p.pos.x * p.pos.x + p.pos.y * p.pos.y);
            if (len > 0) radial = Vec2(p.pos.x / len, p.pos.y / len);
            Vec2 tangential(-radial.y, radial.x);
            Vec2 accel = radial * p.radialAccel + tangential * p.tangentialAccel + d.gravity;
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
        if (d.emissionRate > 0 && static_cast<int>(particles_.size()) < d.maxParticles) {
            emitCounter_ += emitTime * d.emissionRate;
            // The tolerance keeps 10 frames of 0.1 s at 10 per second at exactly 10.
            while (emitCounter_ >= 1.0f - 1e-4f &&
                   static_cast<int>(particles_.size()) < d.maxParticles) {
                addParticle();
                emitCounter_ -= 1.0f;
            }
            if (static_cast<int>(particles_.size()) >= d.maxParticles) emitCounter_ = 0;
        } else {
            emitCounter_ = 0;
        }
        if (duration_ >= 0 && elapsed_ >= duration_ - 1e-6f) active_ = false;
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
