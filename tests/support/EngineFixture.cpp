/*
 * Gives each test a freshly reset director and a log captured in memory, then lets it advance
 * frames by hand with a fixed time step.
 */
#include "tests/support/EngineFixture.h"

#include "engine/scene/Director.h"

void EngineTest::SetUp() {
    log_.clear();
    // The sink holds `this`, so TearDown must remove it before the fixture is destroyed.
    eng::setLogSink([this](eng::LogLevel level, const std::string& tag, const std::string& message) {
        log_.push_back(std::string(1, eng::logLevelLetter(level)) + " " + tag + ": " + message);
    });
    eng::Director& director = eng::Director::getInstance();
    director.reset();
    director.setDesignResolution(540, 960);
    director.setFrameSize(540, 960);
    director.setAnimationInterval(1.0 / 60.0);
}

void EngineTest::TearDown() {
    // Reset comes first, so anything it logs still reaches log_.
    eng::Director::getInstance().reset();
    eng::setLogSink(nullptr);
}

void EngineTest::step(int frames) {
    for (int i = 0; i < frames; ++i) eng::Director::getInstance().step(kFrame);
}

eng::Scene* EngineTest::runScene() {
    eng::Scene* scene = eng::Scene::create();
    eng::Director::getInstance().runWithScene(scene);
    return scene;
}

// Counts matching lines, not occurrences; "W host" can match too, since level and tag are part of
// the line.
int EngineTest::logCount(const std::string& text) const {
    int n = 0;
    for (const std::string& line : log_) {
        if (line.find(text) != std::string::npos) ++n;
    }
    return n;
}
