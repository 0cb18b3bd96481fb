// A node for the action tests: records the sprite frames shown on it and reports its
// destruction.
#pragma once

#include <vector>

#include "engine/scene/Node.h"

class ProbeNode : public eng::Node {
public:
    static ProbeNode* create(bool* destroyed = nullptr) {
        auto* n = new ProbeNode;
        n->init();
        n->destroyed_ = destroyed;
        n->autorelease();
        return n;
    }
    void setSpriteFrame(eng::SpriteFrame* frame) override { frames.push_back(frame); }

    std::vector<eng::SpriteFrame*> frames;   // in the order shown

protected:
    ~ProbeNode() override {
        if (destroyed_) *destroyed_ = true;
    }

private:
    bool* destroyed_ = nullptr;
};
