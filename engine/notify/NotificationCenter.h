// Named notifications, posted and observed on the main loop. Observers are kept
// by (target, name); posting walks a snapshot, so observers may be added or removed
// from inside a callback (removed ones are not called afterwards in that post).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace eng {

using NotificationCallback = std::function<void(Ref* object)>;

class NotificationCenter {
public:
    static NotificationCenter& getInstance();
    // A second observer for the same target and name replaces the first.
    void addObserver(const void* target, const std::string& name, NotificationCallback cb);
    void removeObserver(const void* target, const std::string& name);
    void removeAllObservers(const void* target);
    void post(const std::string& name, Ref* object = nullptr);
    std::size_t observerCount(const std::string& name) const;
    std::size_t observerCount() const { return observers_.size(); }   // of every name
    void clear();                                  // engine reset between tests

private:
    struct Observer {
        const void* target;
        std::string name;
        NotificationCallback cb;
        bool alive = true;                         // false once removed (a post in progress skips it)
    };
    void drop(std::vector<std::shared_ptr<Observer>>::iterator it);

    std::vector<std::shared_ptr<Observer>> observers_;   // in the order of adding
};

}  // namespace eng
