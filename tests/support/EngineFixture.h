// EngineTest: every test case gets a fresh engine (the Director reset before and
// after it), a 540 × 960 design resolution, a 1/60 s frame interval and the log
// captured into a list it can inspect.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/scene/Scene.h"

class EngineTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override;
    void TearDown() override;

    // Advances `frames` frames of kFrame seconds each.
    void step(int frames = 1);
    // A new scene, already running (entered at once), held by the Director.
    eng::Scene* runScene();

    // Captured log lines, each as "<level letter> <tag>: <message>" (e.g. "W Node: ...").
    const std::vector<std::string>& logLines() const { return log_; }
    // How many captured lines contain `text`.
    int logCount(const std::string& text) const;
    void clearLog() { log_.clear(); }

private:
    std::vector<std::string> log_;
};
