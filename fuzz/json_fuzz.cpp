// The two JSON helpers (UIUtils::getJsonIntData, UIUtils::getJsonStringData) on
// "fuzz.json" in the scratch asset root, asked for the elements around the root
// array's ends and for every member of its first objects. Promises checked against
// a plain reading of the same text: text that is not JSON gives 0 and "???"; a
// lookup that finds an int (a string) member gives it, any other gives 0 (""); each
// call logs at most one line.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "fuzz/FuzzSupport.h"
#include "game/app/UIUtils.h"

namespace {

struct Expected {
    int number = 0;
    std::string text;
};

// What element `index` (from 1) member `key` holds, read straight from the document.
Expected lookup(const rapidjson::Document& doc, int index, const std::string& key) {
    Expected e;
    if (!doc.IsArray() || index < 1 || static_cast<rapidjson::SizeType>(index) > doc.Size()) return e;
    const rapidjson::Value& element = doc[static_cast<rapidjson::SizeType>(index - 1)];
    if (!element.IsObject()) return e;
    for (auto m = element.MemberBegin(); m != element.MemberEnd(); ++m) {
        if (std::string(m->name.GetString(), m->name.GetStringLength()) != key) continue;
        if (m->value.IsInt()) e.number = m->value.GetInt();
        if (m->value.IsString()) e.text.assign(m->value.GetString(), m->value.GetStringLength());
        break;   // the first member of that name
    }
    return e;
}

void ask(const rapidjson::Document& doc, bool json, int index, const std::string& key) {
    const std::string where = "element " + std::to_string(index) + " key '" + key + "'";
    std::size_t before = fuzz::logLines().size();
    const int number = UIUtils::getJsonIntData("fuzz.json", index, key);
    FUZZ_CHECK(fuzz::logLines().size() - before <= 1, "getJsonIntData logged more than one line");
    before = fuzz::logLines().size();
    const std::string text = UIUtils::getJsonStringData("fuzz.json", index, key);
    FUZZ_CHECK(fuzz::logLines().size() - before <= 1, "getJsonStringData logged more than one line");
    if (!json) {
        FUZZ_CHECK(number == 0 && text == "???", where + " of text that is not JSON: " + std::to_string(number) +
                                                     ", '" + text + "'");
        return;
    }
    const Expected e = lookup(doc, index, key);
    FUZZ_CHECK(number == e.number, where + ": " + std::to_string(number) + ", not " + std::to_string(e.number));
    FUZZ_CHECK(text == e.text, where + ": '" + text + "', not '" + e.text + "'");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::beginInput();
    const std::string text = fuzz::textOf(data, size);
    fuzz::writeAsset("fuzz.json", text);
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    const bool json = !doc.HasParseError();

    const int n = json && doc.IsArray() ? static_cast<int>(doc.Size()) : 0;
    std::vector<std::pair<int, std::string>> asks = {{0, "id"}, {1, "id"}, {-1, "id"}, {n, "name"}, {n + 1, "id"}};
    for (int i = 1; i <= std::min(n, 3); ++i) {
        const rapidjson::Value& element = doc[static_cast<rapidjson::SizeType>(i - 1)];
        if (!element.IsObject()) continue;
        int members = 0;
        for (auto m = element.MemberBegin(); m != element.MemberEnd() && members < 4; ++m, ++members) {
            std::string key(m->name.GetString(), m->name.GetStringLength());
            // The helpers take the key as a C string: a name with a NUL in it can't be asked for.
            if (key.find('\0') == std::string::npos) asks.emplace_back(i, std::move(key));
        }
    }
    for (const auto& [index, key] : asks) ask(doc, json, index, key);
    fuzz::endInput();
    return 0;
}
