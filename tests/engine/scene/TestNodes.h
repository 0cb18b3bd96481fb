// Small helpers for the scene tests: a node that writes its stage hooks into a
// shared list, and (from tests/support) a renderer that records what it is asked to fill.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "tests/support/RecordingRenderer.h"

// Logs "enter <name>", "exit <name>", "update <name>" and "draw <name>" into a list; an optional hook
// runs inside onEnter or onExit (to change the tree from there).
class LogNode : public eng::Node {
public:
    static LogNode* create(const std::string& name, std::vector<std::string>* log) {
        auto* n = new LogNode;
        n->setName(name);
        n->log_ = log;
        n->autorelease();
        return n;
    }
    std::function<void(LogNode*)> onEnterHook;
    std::function<void(LogNode*)> onExitHook;

    void onEnter() override {
        log_->push_back("enter " + getName());
        eng::Node::onEnter();
        if (onEnterHook) onEnterHook(this);
    }
    void onExit() override {
        if (onExitHook) onExitHook(this);
        eng::Node::onExit();
        log_->push_back("exit " + getName());
    }
    void update(float) override { log_->push_back("update " + getName()); }
    void draw(eng::Renderer&, const eng::DrawState& self) override {
        log_->push_back("draw " + getName());
        lastOpacity = self.opacity;
    }
    float lastOpacity = -1;

private:
    std::vector<std::string>* log_ = nullptr;
};
