/*
 * Turns a list of named sizes into a texture size, a position for each item and the XML text that
 * describes them. pack checks the items, sorts their indices, then runs placeOnShelves on one
 * candidate size after another until one holds them all. Positions are stored by item index, not
 * by placing order, so frame i of the sheet belongs to item i of the input; a caller can copy
 * pixels by index. plistText then needs only the filled Sheet.
 */
#include "tools/sheetpack/Packer.h"

#include <algorithm>
#include <numeric>
#include <set>
#include <utility>

namespace sheetpack {
namespace {

// Shelf placement into a fixed texture size; false if something does not fit.
bool placeOnShelves(const std::vector<Item>& items, const std::vector<size_t>& order,
                    int padding, int width, int height, std::vector<Placed>* placed) {
    int x = padding, y = padding, shelfHeight = 0;
    for (size_t i : order) {
        const Item& it = items[i];
        // Wrapping cannot help an item wider than an empty shelf, so the whole size is refused.
        // With width 64 and padding 2 the widest item that passes is 60.
        if (it.width + 2 * padding > width) return false;
        // With width 64 and padding 2, two items 30 wide do not share a shelf: the second would
        // start at x = 34, and 34 + 30 + 2 = 66.
        if (x + it.width + padding > width) {  // this shelf is full: open the next one
            y += shelfHeight + padding;
            x = padding;
            shelfHeight = 0;
        }
        if (y + it.height + padding > height) return false;
        (*placed)[i] = Placed{it.name, x, y, it.width, it.height};
        x += it.width + padding;
        shelfHeight = std::max(shelfHeight, it.height);
    }
    return true;
}

std::string escapeXml(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace

bool pack(const std::vector<Item>& items, int padding, int maxSide, Sheet* out,
          std::string* error) {
    std::set<std::string> names;
    for (const Item& it : items) {
        if (it.name.empty()) {
            *error = "a frame without a name";
            return false;
        }
        if (!names.insert(it.name).second) {
            *error = "frame " + it.name + " is listed twice";
            return false;
        }
        if (it.width <= 0 || it.height <= 0) {
            *error = "frame " + it.name + " has no pixels (" + std::to_string(it.width) + "x" +
                     std::to_string(it.height) + ")";
            return false;
        }
    }
    if (items.empty()) {
        *error = "no frames to pack";
        return false;
    }

    // Tallest first keeps shelves full; the name breaks ties so a build is repeatable.
    std::vector<size_t> order(items.size());
    std::iota(order.begin(), order.end(), 0);
    // Names are unique by now, so no two items compare equal and the unstable std::sort has just
    // one possible result.
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (items[a].height != items[b].height) return items[a].height > items[b].height;
        if (items[a].width != items[b].width) return items[a].width > items[b].width;
        return items[a].name < items[b].name;
    });

    // Candidate sizes, smallest area first; at equal area the wider one (shelves fill
    // better when wide).
    std::vector<std::pair<int, int>> sizes;
    // Doubling from 16 means a maxSide of 100 stops at 64, and one below 16 gives no candidates,
    // which ends in the "do not fit" error.
    for (int w = 16; w <= maxSide; w *= 2)
        for (int h = 16; h <= maxSide; h *= 2) sizes.emplace_back(w, h);
    std::sort(sizes.begin(), sizes.end(), [](auto a, auto b) {
        long areaA = long(a.first) * a.second, areaB = long(b.first) * b.second;
        if (areaA != areaB) return areaA < areaB;
        // Area 1024 is tried as 64x16, then 32x32, then 16x64.
        return a.first > b.first;
    });

    std::vector<Placed> placed(items.size());
    for (auto [w, h] : sizes) {
        // A failed attempt leaves its positions behind in `placed`; a successful one overwrites
        // every slot, since `order` holds each index once.
        if (placeOnShelves(items, order, padding, w, h, &placed)) {
            out->width = w;
            out->height = h;
            out->frames = std::move(placed);
            return true;
        }
    }
    *error = std::to_string(items.size()) + " frames do not fit in " + std::to_string(maxSide) +
             "x" + std::to_string(maxSide);
    return false;
}

std::string plistText(const Sheet& sheet, const std::string& textureFileName) {
    std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<plist version=\"1.0\">\n<dict>\n  <key>frames</key>\n  <dict>\n";
    for (const Placed& f : sheet.frames) {
        const std::string w = std::to_string(f.width), h = std::to_string(f.height);
        s += "    <key>" + escapeXml(f.name) + "</key>\n    <dict>\n";
        s += "      <key>frame</key><string>{{" + std::to_string(f.x) + "," + std::to_string(f.y) +
             "},{" + w + "," + h + "}}</string>\n";
        // Frames are untrimmed, so the offset is zero and sourceSize repeats the frame's own size.
        s += "      <key>offset</key><string>{0,0}</string>\n";
        s += "      <key>rotated</key><false/>\n";
        s += "      <key>sourceSize</key><string>{" + w + "," + h + "}</string>\n";
        s += "    </dict>\n";
    }
    s += "  </dict>\n  <key>metadata</key>\n  <dict>\n";
    s += "    <key>format</key><integer>2</integer>\n";
    s += "    <key>textureFileName</key><string>" + escapeXml(textureFileName) + "</string>\n";
    s += "    <key>size</key><string>{" + std::to_string(sheet.width) + "," +
         std::to_string(sheet.height) + "}</string>\n";
    s += "  </dict>\n</dict>\n</plist>\n";
    return s;
}

}  // namespace sheetpack
