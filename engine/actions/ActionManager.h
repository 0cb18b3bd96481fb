// The ActionManager: per-target action lists, stepped once per frame in the action
// phase of Director::step. Nodes reach it through Node::runAction and friends.
#pragma once

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace eng {

class Action;
class Node;

// Per-target action lists, stepped once per frame (Director::step calls update).
// Safe against any change made from inside an action's step: an action may stop
// itself, other actions or all actions of its target, run new actions, remove its
// target from the tree or get it destroyed. Targets are not kept alive by their
// actions; a node removes its actions when it is cleaned up or destroyed.
class ActionManager {
public:
    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // Starts the action on the target and retains it. paused: it waits for
    // resumeTarget (a target paused with pauseTarget also holds its new actions).
    void addAction(Action* action, Node* target, bool paused);
    void removeAllActionsFromTarget(Node* target);  // stops them; also forgets the target's pause
    void removeAction(Action* action);              // stops it
    void removeActionByTag(int tag, Node* target);  // the first running action with that tag
    Action* getActionByTag(int tag, const Node* target) const;
    std::size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    std::size_t getNumberOfRunningActions() const;   // on every target (soak runs' figures)
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;
    void update(float dt);                          // one frame's action phase
    void clear();                                   // drops everything without stopping (engine reset)

private:
    struct Entry {
        Action* action;                  // retained
        bool paused;
        bool fresh = true;               // its first step (progress 0) is still to come
        bool removed = false;            // released at the next sweep
    };
    struct TargetActions {
        Node* target;
        std::vector<Entry> entries;      // in the order of running
        bool dead = false;               // its actions were all removed; dropped at the next sweep
    };
    TargetActions* find(const Node* target) const;
    void stepPass(float dt, bool freshOnly);
    void markRemoved(Entry& e);
    void dropIfEmpty(TargetActions* list);
    void sweepIfIdle();
    void sweep();

    std::vector<std::unique_ptr<TargetActions>> targets_;   // in the order of their first action
    std::unordered_map<const Node*, TargetActions*> index_;  // live lists only
    std::unordered_set<const Node*> pausedTargets_;
    bool updating_ = false;
    bool sweeping_ = false;
    bool dirty_ = false;                 // something is marked for the sweep
    bool startedDuringUpdate_ = false;
};

}  // namespace eng
