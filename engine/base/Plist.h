// A reader for XML property lists (sprite sheets, particle emitters).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"

namespace eng::plist {

struct Value {
    enum class Type { None, String, Integer, Real, Bool, Dict, Array } type = Type::None;
    std::string str;
    double number = 0;            // Integer, Real and Bool (1/0)
    std::map<std::string, Value> dict;
    std::vector<Value> array;
    int line = 0;                 // line of the element in the document (for error messages)

    const Value* find(const std::string& key) const;            // in a Dict; nullptr if absent
    double numberOr(const std::string& key, double def) const;  // number or numeric string
    std::string stringOr(const std::string& key, const std::string& def) const;
    bool boolOr(const std::string& key, bool def) const;
};

// Parses a property list document. On error returns false and sets `error` to
// "line N: what" (the first fault; the caller logs it with the file name). `out`
// still holds what could be read: entries with faults are left out, a document that
// is cut short keeps the elements before the cut, and values nested deeper than 64
// levels are left out (however deep the file goes: the parse never runs out of stack).
bool parse(const std::string& text, Value* out, std::string* error);

// "{{x,y},{w,h}}" and "{x,y}" helpers; false if malformed.
bool parseRect(const std::string& s, Rect* out);
bool parsePoint(const std::string& s, Vec2* out);

}  // namespace eng::plist
