/*
 * Times nested scopes per thread and sums them by kind into a small table that becomes one text
 * line. Opening a scope links it to the one around it; closing it unlinks it, passes its time
 * outward and adds its own share to the table. All state is thread-local, so no locking is needed,
 * and scopes must close in reverse order of opening.
 */
#include "engine/base/FrameNotes.h"

#include <cstdio>

namespace eng {

namespace {

// A frame meets a handful of kinds; more than this many in one frame are counted
// under the last one's slot.
constexpr int kKinds = 16;

struct Tally {
    const char* kind = nullptr;
    int count = 0;
    double seconds = 0;
};

struct Notes {
    bool on = false;
    FrameNotes::Scope* innermost = nullptr;
    Tally kinds[kKinds];
    int used = 0;

    void add(const char* kind, double seconds) {
        int i = 0;
        while (i < used && kinds[i].kind != kind) ++i;
        if (i == used) {
            if (used == kKinds) {
                i = kKinds - 1;
            } else {
                kinds[used++] = Tally{kind, 0, 0};
            }
        }
        ++kinds[i].count;
        kinds[i].seconds += seconds;
    }
};

thread_local Notes t_notes;

}  // namespace

void FrameNotes::setEnabled(bool on) {
    t_notes.on = on;
    t_notes.used = 0;
}

bool FrameNotes::isEnabled() { return t_notes.on; }

// The flag is copied so that the destructor undoes exactly the link made here, even if counting is
// switched in between.
FrameNotes::Scope::Scope(const char* kind) : kind_(kind), on_(t_notes.on) {
    if (!on_) return;
    outer_ = t_notes.innermost;
    t_notes.innermost = this;
    start_ = std::chrono::steady_clock::now();
}

FrameNotes::Scope::~Scope() {
    if (!on_) return;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    t_notes.innermost = outer_;
    // The whole time goes outward, nested work included: scopes of 10, 4 and 1 ms inside one
    // another count as 6, 3 and 1.
    if (outer_) outer_->nestedSeconds_ += seconds;
    // Turned off meanwhile: the scope ends without counting.
    if (t_notes.on) t_notes.add(kind_, seconds > nestedSeconds_ ? seconds - nestedSeconds_ : 0);
}

std::string FrameNotes::take() {
    std::string out;
    for (int i = 0; i < t_notes.used; ++i) {
        const Tally& t = t_notes.kinds[i];
        char buf[96];
        if (t.count == 1)
            std::snprintf(buf, sizeof buf, "%s=%.2fms", t.kind, t.seconds * 1000);
        else
            std::snprintf(buf, sizeof buf, "%s*%d=%.2fms", t.kind, t.count, t.seconds * 1000);
        if (!out.empty()) out += ',';
        out += buf;
    }
    // Old entries may stay, since add() overwrites a slot whole when it takes it again.
    t_notes.used = 0;
    return out;
}

}  // namespace eng
