// Particle emitters from text (eng::ParticleSystem::createFromText), run and drawn.
// Promises checked: a system always comes back; at most one line of its own per file;
// an empty system emits nothing; a running one never holds more particles than its
// maxParticles (itself at most 10000) and draws whole triangles, through frames of
// every length the window loop hands out (none, one frame, a capped stall).
#include <cstdint>
#include <string>

#include "engine/particles/ParticleSystem.h"
#include "engine/scene/Node.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/NullRenderer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::beginInput();
    eng::ParticleSystem::seed(1);
    eng::ParticleSystem* system = eng::ParticleSystem::createFromText(fuzz::textOf(data, size), "fx/fuzz.plist");
    FUZZ_CHECK(system, "createFromText gave nullptr");
    FUZZ_CHECK(fuzz::logCount("particles") <= 1,
               std::to_string(fuzz::logCount("particles")) + " lines about one emitter file");
    const int cap = system->getTotalParticles();
    FUZZ_CHECK(cap >= 0 && cap <= 10000, "maxParticles " + std::to_string(cap) + " let through");

    fuzz::NullRenderer renderer;
    const float steps[] = {0.0f, 1.0f / 60, 1.0f / 60, 0.1f, 1.0f / 60, 0.1f, 0.1f, 1.0f / 60};
    for (float dt : steps) {
        system->update(dt);
        const int n = system->getParticleCount();
        FUZZ_CHECK(n >= 0 && n <= cap, std::to_string(n) + " particles alive of at most " + std::to_string(cap));
        if (system->isEmpty()) FUZZ_CHECK(n == 0, "an empty system emitted");
        system->visit(renderer, eng::DrawState{});
    }
    system->stopSystem();
    system->update(1.0f / 60);
    system->resetSystem();
    FUZZ_CHECK(system->getParticleCount() == 0, "resetSystem kept particles");
    fuzz::endInput();
    return 0;
}
