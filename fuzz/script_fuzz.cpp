// The script reader (parseScript) on arbitrary text. Promises checked: it refuses a
// text exactly when it reports something, one message per refused line, each naming
// the script and a line that exists; the events it keeps are in frame order with
// finite touch positions and non-negative touch ids; and every kept event, written
// back with formatScriptEvent, reads as the same event (what the recorder writes is
// what a replay reads).
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "desktop/Script.h"
#include "fuzz/FuzzSupport.h"

namespace {

bool same(const ScriptEvent& a, const ScriptEvent& b) {
    return a.frame == b.frame && a.verb == b.verb && a.x == b.x && a.y == b.y && a.touchId == b.touchId &&
           a.text == b.text && a.value == b.value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::beginInput();
    const std::string text = fuzz::textOf(data, size);
    std::vector<ScriptEvent> events;
    std::vector<std::string> errors;
    const bool ok = parseScript(text, "fuzz.txt", &events, &errors);
    FUZZ_CHECK(ok == errors.empty(), ok ? "accepted with messages" : "refused without a message");

    int lines = 0;
    for (char c : text) lines += c == '\n';
    if (!text.empty() && text.back() != '\n') ++lines;
    FUZZ_CHECK(static_cast<int>(errors.size() + events.size()) <= lines,
               "more events and messages than lines: " + std::to_string(errors.size() + events.size()));
    for (const std::string& e : errors) {
        FUZZ_CHECK(e.rfind("fuzz.txt:", 0) == 0, "a message that names no line: " + e);
        const int line = std::atoi(e.c_str() + 9);
        FUZZ_CHECK(line >= 1 && line <= lines, "a message about line " + std::to_string(line));
    }

    unsigned long last = 0;
    for (const ScriptEvent& e : events) {
        FUZZ_CHECK(e.frame >= last, "events out of frame order");
        last = e.frame;
        FUZZ_CHECK(std::isfinite(e.x) && std::isfinite(e.y), "a touch at a position that is not finite");
        FUZZ_CHECK(e.touchId >= 0, "a negative touch id");
        const std::string written = formatScriptEvent(e);
        std::vector<ScriptEvent> back;
        std::vector<std::string> backErrors;
        const bool reread = parseScript(written + "\n", "again.txt", &back, &backErrors);
        FUZZ_CHECK(reread && back.size() == 1 && same(back[0], e),
                   "line " + std::to_string(e.line) + " written as '" + written + "' reads back " +
                       (backErrors.empty() ? std::to_string(back.size()) + " other events" : backErrors[0]));
    }
    fuzz::endInput();
    return 0;
}
