// What a frame did besides its routine, for frame statistics: the one-off work that
// can make a frame late (a layout read, a picture made a texture, a text rendered, an
// armature built, the store synced to disk, ...), each kind counted with its time.
//
//   {
//       eng::FrameNotes::Scope note("layout");   // a literal names the kind
//       ... read the layout ...
//   }
//   std::string what = eng::FrameNotes::take(); // "layout=2.31ms,texture*3=12.40ms"
//
// Only the thread that turned the notes on counts (the frame loop's): work on other
// threads (the picture decoders, the store's own) is no part of a frame. Off, a scope
// costs one test of a thread-local flag. Each time is the kind's own: a layout that
// makes textures counts the layout's time without theirs.
#pragma once

#include <chrono>
#include <string>

namespace eng {

class FrameNotes {
public:
    // On: the calling thread's scopes are counted from now (what it had counted is
    // dropped). Off: nothing more is counted on it.
    static void setEnabled(bool on);
    static bool isEnabled();

    class Scope {
    public:
        explicit Scope(const char* kind);   // a string literal: kinds are told apart by address
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        const char* kind_;
        bool on_;
        std::chrono::steady_clock::time_point start_{};
        double nestedSeconds_ = 0;   // the scopes opened inside this one
        Scope* outer_ = nullptr;
    };

    // What was counted since the last take, in the order the kinds first came, as
    // "kind=T" or "kind*N=T" (N times, T in milliseconds); "" when nothing. Clears it.
    static std::string take();
};

}  // namespace eng
