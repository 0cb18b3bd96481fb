// Intrusive reference counting with a per-frame autorelease pool.
//
// A new object starts with one reference, owned by whoever called `new`.
// Factories (`create()`) hand the object to the autorelease pool, which drops
// that first reference when the frame ends (Director::step drains it): an object
// that nobody retained by then is destroyed. A parent node retains its children;
// RefPtr<T> is the smart handle for any other field that holds a share.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace eng {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    void retain();               // one more share
    void release();              // one share less; deletes at zero
    Ref* autorelease();          // release at the end of the frame
    unsigned getReferenceCount() const { return refs_; }

protected:
    Ref() = default;
    virtual ~Ref();

private:
    unsigned refs_ = 1;
};

// The pool that Director::step drains once per frame, after drawing.
class AutoreleasePool {
public:
    static AutoreleasePool& current();
    void add(Ref* object);
    void drain();                 // releases every object added since the last drain
    std::size_t size() const { return objects_.size(); }

private:
    std::vector<Ref*> objects_;
};

// Holds one share of a Ref-derived object for as long as the handle lives.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : p_(p) { if (p_) p_->retain(); }                  // NOLINT: implicit by design
    RefPtr(const RefPtr& o) : p_(o.p_) { if (p_) p_->retain(); }
    RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    ~RefPtr() { if (p_) p_->release(); }
    RefPtr& operator=(RefPtr o) noexcept { std::swap(p_, o.p_); return *this; }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    void reset(T* p = nullptr) { RefPtr(p).swap(*this); }
    void swap(RefPtr& o) noexcept { std::swap(p_, o.p_); }
    friend bool operator==(const RefPtr& a, const RefPtr& b) { return a.p_ == b.p_; }
    friend bool operator==(const RefPtr& a, const T* b) { return a.p_ == b; }

private:
    T* p_ = nullptr;
};

// The tail of every create(): runs init() on a new object and hands it to the pool;
// nullptr (and the object destroyed) if init() fails.
template <class T>
T* initAndAutorelease(T* obj) {
    if (!obj->init()) {
        obj->release();
        return nullptr;
    }
    obj->autorelease();
    return obj;
}

// The same for a class whose constructor is public: constructs it from `args` first.
template <class T, class... Args>
T* makeAutoreleased(Args&&... args) {
    return initAndAutorelease(new T(std::forward<Args>(args)...));
}

}  // namespace eng
