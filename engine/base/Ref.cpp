#include "engine/base/Ref.h"

#include "engine/base/Log.h"

namespace eng {

Ref::~Ref() = default;

void Ref::retain() {
    ++refs_;
}

void Ref::release() {
    if (refs_ == 0) {
        // A release too many: refuse it rather than delete twice.
        ENG_LOGE("Ref", "release of an object with no references left (%p)", static_cast<void*>(this));
        return;
    }
    if (--refs_ == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::current().add(this);
    return this;
}

AutoreleasePool& AutoreleasePool::current() {
    // Never destroyed: objects may be autoreleased until the very end of the process.
    static AutoreleasePool* pool = new AutoreleasePool;
    return *pool;
}

void AutoreleasePool::add(Ref* object) {
    if (object) objects_.push_back(object);
}

void AutoreleasePool::drain() {
    // Releasing may destroy objects whose destructors autorelease others: those are
    // released by the next round of this loop, so the pool is empty when it returns.
    while (!objects_.empty()) {
        std::vector<Ref*> batch;
        batch.swap(objects_);
        for (Ref* obj : batch) obj->release();
    }
}

}  // namespace eng
