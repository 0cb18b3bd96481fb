// One engine frame without drawing: Director::step over a running scene of 1,000
// nodes, 500 of them running actions and 100 running timers. The actions and timers
// run for ever, so every measured frame does the same work.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kGroups = 20;          // 20 groups of 1 + 49 children: 1,000 nodes
constexpr int kChildrenPerGroup = 49;
constexpr int kActions = 500;
constexpr int kTimers = 100;

// The kinds of looping action the game runs: slides, pulses, blinks, fades and
// delayed calls. Every one is a fresh object (an action runs on one node).
eng::Action* loopingAction(int i, int* calls) {
    using namespace eng;
    switch (i % 5) {
        case 0:
            return RepeatForever::create(
                Sequence::create({MoveBy::create(0.4f, Vec2(30, 0)), MoveBy::create(0.4f, Vec2(-30, 0))}));
        case 1:
            return RepeatForever::create(Sequence::create(
                {ScaleTo::create(0.1f, 1.05f), ScaleTo::create(0.1f, 1.0f), DelayTime::create(0.5f)}));
        case 2:
            return RepeatForever::create(Blink::create(3.0f, 8));
        case 3:
            return RepeatForever::create(
                Spawn::create({EaseBackOut::create(MoveBy::create(0.2f, Vec2(0, 5))), FadeOut::create(0.3f)}));
        default:
            return RepeatForever::create(
                Sequence::create({DelayTime::create(0.25f), CallFunc::create([calls] { ++*calls; })}));
    }
}

void BM_EngineFrame(benchmark::State& state) {
    eng::setLogMinLevel(eng::LogLevel::Warn);
    eng::Director& director = eng::Director::getInstance();
    director.reset();
    director.setDesignResolution(540, 960);
    director.setFrameSize(540, 960);
    eng::Scene* scene = eng::Scene::create();
    director.runWithScene(scene);

    std::vector<eng::Node*> nodes;
    for (int g = 0; g < kGroups; ++g) {
        eng::Node* group = eng::Node::create();
        scene->addChild(group, g % 3);
        nodes.push_back(group);
        for (int c = 0; c < kChildrenPerGroup; ++c) {
            eng::Node* child = eng::Node::create();
            child->setPosition(static_cast<float>(c * 10), static_cast<float>(g * 40));
            group->addChild(child, c % 4);
            nodes.push_back(child);
        }
    }
    int calls = 0;
    float timerTime = 0;
    for (int i = 0; i < kActions; ++i) nodes[static_cast<std::size_t>(i * 2)]->runAction(loopingAction(i, &calls));
    for (int i = 0; i < kTimers; ++i) {
        eng::Node* n = nodes[static_cast<std::size_t>(i * 10 + 1)];
        const float interval = i % 2 ? 0.0f : 0.1f;   // half every frame, half ten times a second
        n->schedule([&timerTime](float dt) { timerTime += dt; }, "t" + std::to_string(i), interval);
    }
    director.step(kFrame);   // the actions' first steps and the pool's drain

    for (auto _ : state) {
        director.step(kFrame);
    }
    benchmark::DoNotOptimize(calls);
    benchmark::DoNotOptimize(timerTime);
    state.counters["nodes"] = static_cast<double>(nodes.size());
    director.reset();
    eng::setLogMinLevel(eng::LogLevel::Debug);
}

}  // namespace

BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
