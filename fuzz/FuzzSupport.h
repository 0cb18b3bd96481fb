// What every fuzz entry shares: a scratch asset root with a few real pictures, a
// sheet, an emitter and an armature (so that names in fuzzed input can resolve), the
// log captured per input, and a check that stops the run on a broken promise.
//
// Each LLVMFuzzerTestOneInput calls beginInput() first and endInput() last, so that
// no input sees what the one before it left in the caches or the autorelease pool.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

struct LogLine {
    std::string tag;
    std::string message;
};

// Sets the engine up once per process (asset root, log sink, design resolution) and
// starts a fresh input: the captured log is emptied and the sprite-frame cache holds
// the scratch sheet's frames "a.png" (upright 8 × 8) and "b.png" (rotated 6 × 10).
void beginInput();
// Drops everything the input made: the autorelease pool, the engine's caches, the
// Director's scene.
void endInput();

// The input as text (bytes as they are; an embedded NUL stays in the string).
std::string textOf(const std::uint8_t* data, std::size_t size);
// Writes `text` to `name` in the scratch asset root (for readers that take a file).
void writeAsset(const std::string& name, const std::string& text);

const std::vector<LogLine>& logLines();
int logCount(const std::string& tag);       // lines logged under `tag` since beginInput()

// Prints what was expected, the input's log, and aborts (libFuzzer saves the input).
[[noreturn]] void fail(const char* file, int line, const std::string& what);

}  // namespace fuzz

#define FUZZ_CHECK(cond, what)                                   \
    do {                                                         \
        if (!(cond)) ::fuzz::fail(__FILE__, __LINE__, (what));   \
    } while (0)
