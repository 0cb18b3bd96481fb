// The property-list reader (eng::plist::parse) and the rectangle and point helpers
// on every string it yields. Promises checked: a fault is reported as "line N: what";
// the tree it returns holds finite numbers (whole ones for <integer>), dicts and
// arrays no deeper than the reader's limit, and every element's line; a rectangle or
// point the helpers accept is finite.
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/base/Plist.h"
#include "fuzz/FuzzSupport.h"

namespace {

using eng::plist::Value;

void checkTree(const Value& v, int depth, int* nodes) {
    ++*nodes;
    FUZZ_CHECK(depth <= 65, "a value nested " + std::to_string(depth) + " levels deep");
    FUZZ_CHECK(v.line >= 0, "a value on line " + std::to_string(v.line));
    switch (v.type) {
        case Value::Type::Integer:
            FUZZ_CHECK(std::isfinite(v.number) && v.number == std::trunc(v.number),
                       "<integer> " + v.str + " read as " + std::to_string(v.number));
            break;
        case Value::Type::Real:
            FUZZ_CHECK(std::isfinite(v.number), "<real> " + v.str + " read as " + std::to_string(v.number));
            break;
        case Value::Type::Bool:
            FUZZ_CHECK(v.number == 0 || v.number == 1, "a bool read as " + std::to_string(v.number));
            break;
        case Value::Type::String: {
            eng::Rect r;
            if (eng::plist::parseRect(v.str, &r))
                FUZZ_CHECK(std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width) &&
                               std::isfinite(r.size.height),
                           "parseRect accepted '" + v.str + "' as a rectangle that is not finite");
            eng::Vec2 p;
            if (eng::plist::parsePoint(v.str, &p))
                FUZZ_CHECK(std::isfinite(p.x) && std::isfinite(p.y),
                           "parsePoint accepted '" + v.str + "' as a point that is not finite");
            break;
        }
        case Value::Type::Dict:
            for (const auto& [key, child] : v.dict) {
                checkTree(child, depth + 1, nodes);
                FUZZ_CHECK(v.find(key) == &child, "find('" + key + "') misses its own entry");
                const double n = v.numberOr(key, 0.5);
                FUZZ_CHECK(std::isfinite(n), "numberOr('" + key + "') is not finite");
                (void)v.boolOr(key, false);
                (void)v.stringOr(key, "");
            }
            break;
        case Value::Type::Array:
            for (const Value& child : v.array) checkTree(child, depth + 1, nodes);
            break;
        case Value::Type::None:
            FUZZ_CHECK(v.dict.empty() && v.array.empty(), "a None value with children");
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::beginInput();
    const std::string text = fuzz::textOf(data, size);
    Value root;
    std::string error = "untouched";
    const bool ok = eng::plist::parse(text, &root, &error);
    if (ok) {
        FUZZ_CHECK(error == "untouched", "a clean parse set the error to '" + error + "'");
    } else {
        FUZZ_CHECK(error.rfind("line ", 0) == 0 && error.find(": ") != std::string::npos,
                   "a fault reported as '" + error + "', not as \"line N: what\"");
    }
    int nodes = 0;
    checkTree(root, 0, &nodes);
    FUZZ_CHECK(fuzz::logLines().empty(), "the reader logged; its callers do that");
    fuzz::endInput();
    return 0;
}
