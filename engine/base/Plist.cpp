#include "engine/base/Plist.h"

#include <tinyxml.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "engine/base/XmlGuard.h"

namespace eng::plist {

namespace {

// Nesting deeper than this is refused: no sheet or emitter comes near it, and a
// hostile file must not run the walk out of stack.
constexpr int kMaxDepth = 64;

// TinyXML reads nested elements by recursion: a document nested some ten thousand
// levels deep runs it out of stack before the reader's own limit is reached. The text
// is cut where the nesting passes this (far beyond what the reader keeps).
constexpr int kMaxXmlDepth = 4 * kMaxDepth;

// A whole string that is one number (spaces around it allowed).
bool parseNumber(const std::string& s, double* out) {
    const char* begin = s.c_str();
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(begin, &end);
    if (end == begin || errno == ERANGE || !std::isfinite(v)) return false;
    while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r') ++end;
    if (*end != '\0') return false;
    *out = v;
    return true;
}

// Reads "{a,b}" at `p` (after spaces); advances `p` past it.
bool readPair(const char*& p, double* a, double* b) {
    auto skip = [&] { while (*p == ' ' || *p == '\t') ++p; };
    auto number = [&](double* v) {
        skip();
        char* end = nullptr;
        errno = 0;
        *v = std::strtod(p, &end);
        // Rectangles and points are floats: a number beyond their range is malformed.
        if (end == p || errno == ERANGE || !(std::fabs(*v) <= std::numeric_limits<float>::max())) return false;
        p = end;
        skip();
        return true;
    };
    skip();
    if (*p++ != '{') return false;
    if (!number(a) || *p++ != ',') return false;
    if (!number(b) || *p++ != '}') return false;
    skip();
    return true;
}

struct Reader {
    std::string firstError;   // "line N: what"
    int lastRow = 1;          // the last element seen (where a cut-short document stopped)

    void fault(int row, const std::string& what) {
        if (firstError.empty()) firstError = "line " + std::to_string(row > 0 ? row : 1) + ": " + what;
    }

    static std::string textOf(const TiXmlElement* e) {
        const char* t = e->GetText();
        return t ? t : "";
    }

    // Reads one value element into `out`; false if the element is not a usable value.
    bool read(const TiXmlElement* e, Value* out, int depth) {
        lastRow = e->Row();
        out->line = e->Row();
        const std::string tag = e->ValueStr();
        if (depth > kMaxDepth) {
            fault(e->Row(), "nested deeper than " + std::to_string(kMaxDepth) + " levels");
            return false;
        }
        if (tag == "dict") {
            out->type = Value::Type::Dict;
            readDict(e, out, depth);
            return true;
        }
        if (tag == "array") {
            out->type = Value::Type::Array;
            for (const TiXmlElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
                Value v;
                if (read(c, &v, depth + 1)) out->array.push_back(std::move(v));
            }
            return true;
        }
        if (tag == "string" || tag == "date" || tag == "data") {
            out->type = Value::Type::String;
            out->str = textOf(e);
            return true;
        }
        if (tag == "integer" || tag == "real") {
            const std::string text = textOf(e);
            double n = 0;
            if (!parseNumber(text, &n)) {
                fault(e->Row(), "bad " + tag + " '" + text + "'");
                return false;
            }
            out->type = tag == "integer" ? Value::Type::Integer : Value::Type::Real;
            out->number = tag == "integer" ? std::trunc(n) : n;
            out->str = text;
            return true;
        }
        if (tag == "true" || tag == "false") {
            out->type = Value::Type::Bool;
            out->number = tag == "true" ? 1 : 0;
            out->str = tag;
            return true;
        }
        fault(e->Row(), "unknown element <" + tag + ">");
        return false;
    }

    void readDict(const TiXmlElement* e, Value* out, int depth) {
        const TiXmlElement* c = e->FirstChildElement();
        while (c) {
            lastRow = c->Row();
            if (c->ValueStr() != "key") {
                fault(c->Row(), "expected <key> in <dict>, found <" + c->ValueStr() + ">");
                c = c->NextSiblingElement();
                continue;
            }
            const std::string key = textOf(c);
            const TiXmlElement* v = c->NextSiblingElement();
            if (!v || v->ValueStr() == "key") {
                fault(c->Row(), "key '" + key + "' has no value");
                c = v;
                continue;
            }
            Value value;
            if (read(v, &value, depth + 1)) out->dict[key] = std::move(value);
            c = v->NextSiblingElement();
        }
    }
};

}  // namespace

const Value* Value::find(const std::string& key) const {
    if (type != Type::Dict) return nullptr;
    auto it = dict.find(key);
    return it == dict.end() ? nullptr : &it->second;
}

double Value::numberOr(const std::string& key, double def) const {
    const Value* v = find(key);
    if (!v) return def;
    switch (v->type) {
        case Type::Integer:
        case Type::Real:
        case Type::Bool: return v->number;
        case Type::String: {
            double n = 0;
            return parseNumber(v->str, &n) ? n : def;
        }
        default: return def;
    }
}

std::string Value::stringOr(const std::string& key, const std::string& def) const {
    const Value* v = find(key);
    if (!v || v->type == Type::Dict || v->type == Type::Array || v->type == Type::None) return def;
    return v->str;
}

bool Value::boolOr(const std::string& key, bool def) const {
    const Value* v = find(key);
    if (!v) return def;
    switch (v->type) {
        case Type::Integer:
        case Type::Real:
        case Type::Bool: return v->number != 0;
        case Type::String:
            if (v->str == "true" || v->str == "YES" || v->str == "1") return true;
            if (v->str == "false" || v->str == "NO" || v->str == "0") return false;
            return def;
        default: return def;
    }
}

bool parse(const std::string& text, Value* out, std::string* error) {
    *out = Value{};
    const std::size_t cut = xml::tooDeepAt(text, kMaxXmlDepth);
    const std::string padded = xml::nulPadded(text, cut);
    TiXmlDocument doc;
    doc.Parse(padded.c_str(), nullptr, TIXML_ENCODING_UTF8);

    // TinyXML keeps the elements it read before a fault, so a cut-short file still
    // yields its complete entries.
    Reader reader;
    const TiXmlElement* root = doc.RootElement();
    if (root && root->ValueStr() == "plist") {
        const TiXmlElement* value = root->FirstChildElement();
        if (value) reader.read(value, out, 0);
        if (value && value->NextSiblingElement())
            reader.fault(value->NextSiblingElement()->Row(), "more than one value in <plist>");
    } else if (root) {
        reader.read(root, out, 0);  // a bare value without the <plist> wrapper
    }

    std::string firstError;
    if (cut != std::string::npos) {
        // The reader has met the depth already (it keeps less than the cut); that is
        // the fault, not the end tags the cut leaves open.
        firstError = reader.firstError;
        if (firstError.empty())
            firstError = "line " + std::to_string(1 + std::count(text.begin(), text.begin() + long(cut), '\n')) +
                         ": nested deeper than " + std::to_string(kMaxXmlDepth) + " elements";
    } else if (doc.Error()) {
        const int row = doc.ErrorRow() > 0 ? doc.ErrorRow() : reader.lastRow;
        firstError = "line " + std::to_string(row) + ": " + doc.ErrorDesc();
    } else if (!root) {
        firstError = "line 1: no root element";
    } else {
        firstError = reader.firstError;
    }
    if (firstError.empty()) return true;
    if (error) *error = firstError;
    return false;
}

bool parseRect(const std::string& s, Rect* out) {
    const char* p = s.c_str();
    auto skip = [&] { while (*p == ' ' || *p == '\t') ++p; };
    double x, y, w, h;
    skip();
    if (*p++ != '{') return false;
    if (!readPair(p, &x, &y) || *p++ != ',') return false;
    if (!readPair(p, &w, &h) || *p++ != '}') return false;
    skip();
    if (*p != '\0') return false;
    *out = Rect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h));
    return true;
}

bool parsePoint(const std::string& s, Vec2* out) {
    const char* p = s.c_str();
    double x, y;
    if (!readPair(p, &x, &y) || *p != '\0') return false;
    *out = Vec2(static_cast<float>(x), static_cast<float>(y));
    return true;
}

}  // namespace eng::plist
