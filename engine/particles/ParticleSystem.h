// A particle system read from an emitter file (".plist", see engine/README.md):
// gravity or radial emitters with the common keys. Particles live in the system's
// node space, so moving the system or its parent moves them along. The system
// advances from its per-frame update (scheduled when it enters the stage), so
// pause()/resume() of the node freeze and continue it. All systems draw from one
// engine-wide random source (seed()), never from the game's lrand48.
#pragma once

#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

namespace eng {

class ParticleSystem : public Node {
public:
    // Reads the emitter file by bare name. A broken or missing file logs one line and
    // gives an empty system that emits and draws nothing. Never nullptr.
    static ParticleSystem* create(const std::string& plistFile);
    // The same from an emitter file's text in memory; `plistFile` names it in the log
    // line and its folder is where the picture is looked up first.
    static ParticleSystem* createFromText(const std::string& text, const std::string& plistFile);
    static ParticleSystem* create();                      // an empty system

    // Reseeds the engine's particle random source (deterministic runs and tests).
    static void seed(unsigned value);

    // The particle picture: a rectangle (texture pixels, top-left origin) of a picture.
    void setTextureWithRect(const std::string& imageFile, Rect rectPixels);
    void stopSystem();                 // stops emitting; living particles fade out
    void resetSystem();                // drops every particle and starts emitting again
    bool isActive() const { return active_; }              // still emitting
    int getParticleCount() const { return static_cast<int>(particles_.size()); }
    void setAutoRemoveOnFinish(bool on) { autoRemove_ = on; }  // leave the parent when done
    bool isAutoRemoveOnFinish() const { return autoRemove_; }

    float getDuration() const { return duration_; }        // seconds; -1: for ever
    void setDuration(float seconds) { duration_ = seconds; }
    int getTotalParticles() const { return maxParticles_; }  // the file's maxParticles
    float getEmissionRate() const { return emissionRate_; }  // particles per second
    bool isBlendAdditive() const { return additive_; }     // blendFuncDestination 1
    void setBlendAdditive(bool on) { additive_ = on; }
    bool isEmpty() const { return empty_; }                // no usable emitter data
    Texture* getTexture() const { return texture_.get(); }

    void onEnter() override;
    void update(float dt) override;
    void draw(Renderer& r, const DrawState& self) override;
    const char* getKind() const override { return "ParticleSystem"; }

    bool init() override;

protected:
    ParticleSystem() = default;
    ~ParticleSystem() override;

private:
    struct Particle {
        Vec2 pos, start;             // start: the emitter point at birth (radial, gravity)
        Vec2 dir;                    // gravity: velocity
        float radialAccel = 0, tangentialAccel = 0;
        float angle = 0, degreesPerSecond = 0, radius = 0, deltaRadius = 0;  // radial
        float color[4] = {1, 1, 1, 1}, deltaColor[4] = {0, 0, 0, 0};
        float size = 0, deltaSize = 0;
        float rotation = 0, deltaRotation = 0;
        float timeToLive = 0;
    };

    bool initWithFile(const std::string& plistFile);
    bool initWithText(const std::string& text, const std::string& plistFile);
    void addParticle();

    // emitter settings
    int maxParticles_ = 0;
    float duration_ = -1;
    int emitterType_ = 0;            // 0 gravity, 1 radial
    float angle_ = 0, angleVar_ = 0, speed_ = 0, speedVar_ = 0;
    Vec2 gravity_, sourcePosVar_;
    float radialAccel_ = 0, radialAccelVar_ = 0, tangentialAccel_ = 0, tangentialAccelVar_ = 0;
    float life_ = 0, lifeVar_ = 0;
    float startSize_ = 0, startSizeVar_ = 0, endSize_ = -1, endSizeVar_ = 0;
    float startColor_[4] = {1, 1, 1, 1}, startColorVar_[4] = {0, 0, 0, 0};
    float endColor_[4] = {1, 1, 1, 1}, endColorVar_[4] = {0, 0, 0, 0};
    float startSpin_ = 0, startSpinVar_ = 0, endSpin_ = 0, endSpinVar_ = 0;
    float maxRadius_ = 0, maxRadiusVar_ = 0, minRadius_ = 0;
    float rotatePerSecond_ = 0, rotatePerSecondVar_ = 0;
    float emissionRate_ = 0;
    bool additive_ = false;

    // running state
    std::vector<Particle> particles_;
    RefPtr<Texture> texture_;
    Rect texRect_;                   // texture pixels
    bool textureMissing_ = false;    // a picture was named but could not be had: draw nothing
    bool active_ = false;
    bool empty_ = true;
    bool autoRemove_ = false;
    float elapsed_ = 0;
    float emitCounter_ = 0;
    std::vector<Vertex> vertices_;   // reused between frames
    std::vector<int> indices_;
};

}  // namespace eng
