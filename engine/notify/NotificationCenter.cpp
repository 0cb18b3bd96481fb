#include "engine/notify/NotificationCenter.h"

#include <algorithm>

#include "engine/base/Log.h"

namespace eng {

NotificationCenter& NotificationCenter::getInstance() {
    // Never destroyed: nodes remove their observers in their destructors, which may
    // run until the very end of the process.
    static NotificationCenter* center = new NotificationCenter;
    return *center;
}

void NotificationCenter::addObserver(const void* target, const std::string& name, NotificationCallback cb) {
    if (!cb) {
        ENG_LOGW("Notify", "addObserver for \"%s\" refused: no callback", name.c_str());
        return;
    }
    removeObserver(target, name);
    observers_.push_back(std::make_shared<Observer>(Observer{target, name, std::move(cb)}));
}

void NotificationCenter::removeObserver(const void* target, const std::string& name) {
    auto it = std::find_if(observers_.begin(), observers_.end(), [&](const auto& o) {
        return o->target == target && o->name == name;
    });
    if (it != observers_.end()) drop(it);
}

void NotificationCenter::removeAllObservers(const void* target) {
    for (auto it = observers_.begin(); it != observers_.end();) {
        if ((*it)->target == target) {
            (*it)->alive = false;
            it = observers_.erase(it);
        } else {
            ++it;
        }
    }
}

void NotificationCenter::post(const std::string& name, Ref* object) {
    // A snapshot: observers added during the post wait for the next one; removed ones
    // are flagged and skipped. The object stays alive while the observers look at it.
    std::vector<std::shared_ptr<Observer>> snapshot;
    for (const auto& o : observers_) {
        if (o->name == name) snapshot.push_back(o);
    }
    if (snapshot.empty()) return;
    RefPtr<Ref> keep(object);
    for (const auto& o : snapshot) {
        if (o->alive) o->cb(object);
    }
}

std::size_t NotificationCenter::observerCount(const std::string& name) const {
    return static_cast<std::size_t>(
        std::count_if(observers_.begin(), observers_.end(), [&](const auto& o) { return o->name == name; }));
}

void NotificationCenter::clear() {
    for (const auto& o : observers_) o->alive = false;
    observers_.clear();
}

void NotificationCenter::drop(std::vector<std::shared_ptr<Observer>>::iterator it) {
    (*it)->alive = false;
    observers_.erase(it);
}

}  // namespace eng
