// The per-target action lists.
//
// Any call made from inside an action's step (a CallFunc, a RemoveSelf, a node
// destroyed by it) may add or remove actions and targets. So during update() nothing
// is erased: removed entries and emptied targets are only marked, and the sweep at
// the end of the frame releases them. Lists are walked by index (they may grow), each
// action and its target are retained around their step, and a target's list that was
// emptied meanwhile is left at once.
#include "engine/actions/ActionManager.h"

#include <algorithm>

#include "engine/actions/Action.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace eng {

namespace {
// Actions that start actions on targets already stepped this frame get further passes,
// so that each still gets its first step in the frame it was started; a chain that keeps
// going is cut off here and continues in the next frame.
constexpr int kMaxFreshPasses = 8;
}  // namespace

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() { clear(); }

ActionManager::TargetActions* ActionManager::find(const Node* target) const {
    auto it = index_.find(target);
    return it == index_.end() ? nullptr : it->second;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) {
        ENG_LOGW("Actions", "runAction refused: %s", action ? "no target" : "no action");
        return;
    }
    if (action->managed_) {
        ENG_LOGW("Actions", "runAction refused: the action is already running (on %p)",
                 static_cast<void*>(action->getTarget()));
        return;
    }
    TargetActions* list = find(target);
    if (!list) {
        targets_.push_back(std::make_unique<TargetActions>(TargetActions{target, {}}));
        list = targets_.back().get();
        index_[target] = list;
    }
    action->retain();
    action->managed_ = true;
    list->entries.push_back(Entry{action, paused || pausedTargets_.count(target) > 0});
    if (updating_) startedDuringUpdate_ = true;
    action->startWithTarget(target);
}

void ActionManager::markRemoved(Entry& e) {
    // Flags first: stop() may call back into the manager.
    e.removed = true;
    Action* action = e.action;
    action->managed_ = false;
    dirty_ = true;
    action->stop();
}

void ActionManager::dropIfEmpty(TargetActions* list) {
    if (list->dead) return;
    for (const Entry& e : list->entries) {
        if (!e.removed) return;
    }
    list->dead = true;
    index_.erase(list->target);
    dirty_ = true;
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    pausedTargets_.erase(target);   // the address may be reused by a new node
    TargetActions* list = find(target);
    if (!list) return;
    list->dead = true;
    index_.erase(target);           // actions run from a stop() below get a fresh list
    dirty_ = true;
    for (std::size_t i = 0; i < list->entries.size(); ++i) {
        if (!list->entries[i].removed) markRemoved(list->entries[i]);
    }
    sweepIfIdle();
}

void ActionManager::removeAction(Action* action) {
    if (!action || !action->managed_) return;
    auto removeFrom = [&](TargetActions* list) {
        for (std::size_t i = 0; i < list->entries.size(); ++i) {
            Entry& e = list->entries[i];
            if (!e.removed && e.action == action) {
                markRemoved(e);
                dropIfEmpty(list);
                return true;
            }
        }
        return false;
    };
    TargetActions* list = find(action->getTarget());
    if (!list || !removeFrom(list)) {
        // Someone called stop() on it directly, so it no longer names its target.
        for (std::size_t i = 0; i < targets_.size(); ++i) {
            if (!targets_[i]->dead && removeFrom(targets_[i].get())) break;
        }
    }
    sweepIfIdle();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    TargetActions* list = find(target);
    if (!list) return;
    for (std::size_t i = 0; i < list->entries.size(); ++i) {
        Entry& e = list->entries[i];
        if (!e.removed && e.action->getTag() == tag) {
            markRemoved(e);
            dropIfEmpty(list);
            break;
        }
    }
    sweepIfIdle();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    if (const TargetActions* list = find(target)) {
        for (const Entry& e : list->entries) {
            if (!e.removed && e.action->getTag() == tag) return e.action;
        }
    }
    return nullptr;
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    const TargetActions* list = find(target);
    if (!list) return 0;
    return static_cast<std::size_t>(std::count_if(list->entries.begin(), list->entries.end(),
                                                  [](const Entry& e) { return !e.removed; }));
}

void ActionManager::pauseTarget(Node* target) {
    if (!target) return;
    pausedTargets_.insert(target);
    if (TargetActions* list = find(target)) {
        for (Entry& e : list->entries) e.paused = true;
    }
}

void ActionManager::resumeTarget(Node* target) {
    if (!target) return;
    pausedTargets_.erase(target);
    if (TargetActions* list = find(target)) {
        for (Entry& e : list->entries) e.paused = false;
    }
}

bool ActionManager::isTargetPaused(const Node* target) const {
    return pausedTargets_.count(target) > 0;
}

void ActionManager::update(float dt) {
    if (updating_) {
        ENG_LOGW("Actions", "ActionManager::update called from inside an action; ignored");
        return;
    }
    updating_ = true;
    startedDuringUpdate_ = false;
    stepPass(dt, false);
    for (int pass = 0; startedDuringUpdate_; ++pass) {
        if (pass == kMaxFreshPasses) {
            ENG_LOGW("Actions", "actions kept starting actions for %d passes; the rest start next frame",
                     kMaxFreshPasses);
            break;
        }
        startedDuringUpdate_ = false;
        stepPass(0, true);
    }
    updating_ = false;
    sweep();
}

void ActionManager::stepPass(float dt, bool freshOnly) {
    // targets_ may grow during the walk; each list lives on the heap until the sweep.
    for (std::size_t i = 0; i < targets_.size(); ++i) {
        TargetActions* list = targets_[i].get();
        for (std::size_t j = 0; !list->dead && j < list->entries.size(); ++j) {
            Entry& e = list->entries[j];
            if (e.removed || e.paused || (freshOnly && !e.fresh)) continue;
            // A new action's first step applies its start values (progress 0) and does
            // not use up the frame's time: it was started somewhere inside this frame.
            const float stepDt = e.fresh ? 0.0f : dt;
            e.fresh = false;
            Action* action = e.action;
            Node* target = list->target;
            action->retain();
            target->retain();
            action->step(stepDt);
            if (!list->dead) {
                Entry& now = list->entries[j];   // the list may have grown: fetch it again
                if (!now.removed && action->isDone()) {
                    markRemoved(now);
                    dropIfEmpty(list);
                }
            }
            target->release();   // the last share may go: the node's destructor removes its actions
            action->release();
        }
    }
}

void ActionManager::sweepIfIdle() {
    if (!updating_ && !sweeping_) sweep();
}

void ActionManager::sweep() {
    if (!dirty_) return;
    sweeping_ = true;
    dirty_ = false;
    std::vector<Action*> released;
    for (auto& list : targets_) {
        auto& entries = list->entries;
        for (const Entry& e : entries) {
            if (e.removed) released.push_back(e.action);
        }
        std::erase_if(entries, [](const Entry& e) { return e.removed; });
    }
    std::erase_if(targets_, [](const std::unique_ptr<TargetActions>& l) { return l->dead; });
    sweeping_ = false;
    // Last: destroying an action may destroy what it held (a CallFunc's captures), which
    // may call back into the manager.
    for (Action* a : released) a->release();
}

void ActionManager::clear() {
    for (auto& list : targets_) {
        list->dead = true;
        for (Entry& e : list->entries) {
            if (!e.removed) {
                e.removed = true;
                e.action->managed_ = false;
            }
        }
    }
    index_.clear();
    pausedTargets_.clear();
    dirty_ = true;
    sweepIfIdle();
}

std::size_t ActionManager::getNumberOfRunningActions() const {
    std::size_t n = 0;
    for (const auto& list : targets_) {
        if (list->dead) continue;
        for (const Entry& e : list->entries) n += !e.removed;
    }
    return n;
}

}  // namespace eng
