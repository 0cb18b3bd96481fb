// A particle system read from an emitter file (".plist", see engine/README.md):
// gravity or radial emitters with the common keys. The file's settings are read
// once and shared (EmitterDataCache); each system has its own particles. Particles live in the system's
// node space, so moving the system or its parent moves them along. The system
// advances from its per-frame update (scheduled when it enters the stage), so
// pause()/resume() of the node freeze and continue it. All systems draw from one
// engine-wide random source (seed()), never from the game's lrand48.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/particles/EmitterDataCache.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

namespace eng {

class ParticleSystem : public Node {
public:
    // The emitter file by bare name, read on its first use only. A broken or missing
    // file logs one line (once) and gives an empty system that emits and draws nothing.
    // Never nullptr.
    static ParticleSystem* create(const std::string& plistFile);
    // The same from an emitter file's text in memory, parsed on every call (not cached);
    // `plistFile` names it in the log line and its folder is where the picture is looked
    // up first.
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
    int getTotalParticles() const { return data_ ? data_->maxParticles : 0; }  // the file's maxParticles
    float getEmissionRate() const { return data_ ? data_->emissionRate : 0; }  // particles per second
    bool isBlendAdditive() const { return additive_; }     // blendFuncDestination 1
    void setBlendAdditive(bool on) { additive_ = on; }
    bool isEmpty() const { return !data_; }                // no usable emitter data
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

    bool initWithData(std::shared_ptr<const EmitterData> data);
    void advance(float dt);          // moves the living particles, then emits
    void addParticle();

    std::shared_ptr<const EmitterData> data_;   // nullptr: an empty system
    float duration_ = -1;            // the file's, unless set
    bool additive_ = false;          // the file's, unless set

    // running state
    std::vector<Particle> particles_;
    RefPtr<Texture> texture_;
    Rect texRect_;                   // texture pixels
    bool textureMissing_ = false;    // a picture was named but could not be had: draw nothing
    bool active_ = false;
    bool autoRemove_ = false;
    float elapsed_ = 0;
    float emitCounter_ = 0;
    std::vector<Vertex> vertices_;   // reused between frames
    std::vector<int> indices_;
};

}  // namespace eng
