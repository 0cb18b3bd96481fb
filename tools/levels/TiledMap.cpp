#include "tools/levels/TiledMap.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <sstream>

#include <tinyxml.h>

#include "engine/base/XmlGuard.h"
#include "game/rules/CatModel.h"
#include "game/rules/RunRules.h"
#include "game/rules/SpriteTypes.h"

namespace fs = std::filesystem;

namespace levels {

namespace {

constexpr int kMapColumns = static_cast<int>(rules::kTrackWidth) / kGridSize;    // 45
constexpr int kMapRows = static_cast<int>(rules::kChunkHeight) / kGridSize;      // 160
constexpr int kMaxDepth = 64;   // elements; a map uses 5
static_assert(kMapColumns * kGridSize == 540 && kMapRows * kGridSize == 1920);
static_assert(kTrackFirstGid == kSpriteFirstGid + rules::kLastType + 1);

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...) {
    char buf[768];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, args);
    va_end(args);
    return buf;
}

std::string num(double v) { return shortest(v); }

std::string pictureName(int type) {
    const rules::Look look = rules::lookOf(type);
    return std::string(kPictureFolder) + "/" + (look.frame.empty() ? look.armature + ".png" : look.frame);
}

// --- writing ---

std::string imageElement(const Picture& p, const char* indent) {
    return format("%s<image width=\"%d\" height=\"%d\" source=\"%s\"/>\n", indent, p.width, p.height,
                  attributeText(p.file).c_str());
}

// --- reading ---

struct Tile {
    std::string type;          // the tile's type, "" when it has none
    std::string image;         // its picture's file, for messages
    int width = 0, height = 0;
};

struct Tileset {
    unsigned firstGid = 0;
    std::string name;          // its file, or its name when it is in the map
    bool readable = true;
    std::map<unsigned, Tile> tiles;
    unsigned tileCount = 0;    // tiles of a grid tileset without their own element
    int tileWidth = 0, tileHeight = 0;
};

std::string baseName(const std::string& path) { return fs::path(path).filename().string(); }

bool readFile(const std::string& path, std::string* text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream bytes;
    bytes << in.rdbuf();
    *text = bytes.str();
    return true;
}

// Parses text with line numbers; "" on success, else why it is no XML.
std::string parseXml(const std::string& text, TiXmlDocument* doc) {
    if (const std::size_t at = eng::xml::tooDeepAt(text, kMaxDepth); at != std::string::npos) {
        const long line = 1 + std::count(text.begin(), text.begin() + static_cast<long>(at), '\n');
        return format("line %ld: nested deeper than %d elements", line, kMaxDepth);
    }
    doc->SetTabSize(4);
    doc->Parse(eng::xml::nulPadded(text).c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (doc->Error()) {
        std::string why = doc->ErrorDesc();
        if (!why.empty() && why.back() == '.') why.pop_back();
        return doc->ErrorRow() > 0 ? format("line %d: not well-formed XML (%s)", doc->ErrorRow(), why.c_str())
                                   : format("not well-formed XML (%s)", why.c_str());
    }
    if (!doc->RootElement()) return "not well-formed XML (no root element)";
    return "";
}

// A whole decimal number and nothing else ("4", "-3"; not "4.0", " 4", "4a").
std::optional<long long> wholeNumber(const char* text) {
    if (!text || !*text || std::isspace(static_cast<unsigned char>(*text))) return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0') return std::nullopt;
    return v;
}

// The custom property of that name of a map or an object, or null.
const TiXmlElement* findProperty(const TiXmlElement* owner, const char* name) {
    const TiXmlElement* props = owner->FirstChildElement("properties");
    for (const TiXmlElement* p = props ? props->FirstChildElement("property") : nullptr; p;
         p = p->NextSiblingElement("property")) {
        if (p->Attribute("name") && std::string(p->Attribute("name")) == name) return p;
    }
    return nullptr;
}
// A property's value: the attribute "value", or the text of a multi-line one.
std::string propertyValue(const TiXmlElement* p) {
    if (const char* v = p->Attribute("value")) return v;
    return p->GetText() ? p->GetText() : "";
}

int intAttribute(const TiXmlElement* e, const char* name, int fallback) {
    int v = fallback;
    return e->QueryIntAttribute(name, &v) == TIXML_SUCCESS ? v : fallback;
}

void readTilesetElement(const TiXmlElement* ts, Tileset* out) {
    out->tileWidth = intAttribute(ts, "tilewidth", 0);
    out->tileHeight = intAttribute(ts, "tileheight", 0);
    // A grid tileset (one picture cut into cells) holds tilecount tiles without elements.
    if (ts->FirstChildElement("image")) out->tileCount = static_cast<unsigned>(std::max(0, intAttribute(ts, "tilecount", 0)));
    for (const TiXmlElement* t = ts->FirstChildElement("tile"); t; t = t->NextSiblingElement("tile")) {
        int id = -1;
        if (t->QueryIntAttribute("id", &id) != TIXML_SUCCESS || id < 0) continue;
        Tile tile;
        if (const char* type = t->Attribute("type")) tile.type = type;
        tile.width = out->tileWidth;
        tile.height = out->tileHeight;
        if (const TiXmlElement* image = t->FirstChildElement("image")) {
            if (const char* source = image->Attribute("source")) tile.image = source;
            tile.width = intAttribute(image, "width", tile.width);
            tile.height = intAttribute(image, "height", tile.height);
        }
        out->tiles[static_cast<unsigned>(id)] = tile;
    }
}

// The tile of a gid (without flip bits): the tileset with the largest first gid at or
// below it. Nothing when no tileset holds it; *set names the tileset it falls in.
std::optional<Tile> tileOf(const std::vector<Tileset>& sets, unsigned gid, const Tileset** set) {
    *set = nullptr;
    for (const Tileset& s : sets) {
        if (s.firstGid <= gid && (!*set || s.firstGid > (*set)->firstGid)) *set = &s;
    }
    if (!*set) return std::nullopt;
    const unsigned local = gid - (*set)->firstGid;
    if (auto it = (*set)->tiles.find(local); it != (*set)->tiles.end()) return it->second;
    if (local < (*set)->tileCount) return Tile{"", "", (*set)->tileWidth, (*set)->tileHeight};
    return std::nullopt;
}

// A sprite type written as text: a whole number from 0 to 12.
std::optional<int> spriteType(const std::string& text) {
    const std::optional<long long> v = wholeNumber(text.c_str());
    if (!v || *v < rules::kFirstType || *v > rules::kLastType) return std::nullopt;
    return static_cast<int>(*v);
}

const char* shapeOf(const TiXmlElement* object) {
    if (object->FirstChildElement("ellipse")) return "an ellipse";
    if (object->FirstChildElement("point")) return "a point";
    if (object->FirstChildElement("polygon")) return "a polygon";
    if (object->FirstChildElement("polyline")) return "a polyline";
    if (object->FirstChildElement("text")) return "a text";
    return "a rectangle";
}

// Every object layer of the map in document order, also those inside groups.
void collectObjectLayers(const TiXmlElement* parent, std::vector<const TiXmlElement*>* out) {
    for (const TiXmlElement* e = parent->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (e->ValueStr() == "objectgroup") out->push_back(e);
        else if (e->ValueStr() == "group") collectObjectLayers(e, out);
    }
}

int countObjects(const TiXmlElement* layer) {
    int n = 0;
    for (const TiXmlElement* o = layer->FirstChildElement("object"); o; o = o->NextSiblingElement("object")) ++n;
    return n;
}

// Reads one object of the level's layer; an empty string on success, else why not.
// An object that shows a tile of a tileset that could not be read is left out with
// *told set: the tileset's own line has said so.
std::string readObject(const TiXmlElement* o, const std::vector<Tileset>& sets, rules::Placement* p, int* objectId,
                       bool* told) {
    if (const char* tmpl = o->Attribute("template")) {
        return format("is an instance of the template %s, which is not read here: detach it (Tiled: Detach)", tmpl);
    }
    if (o->QueryIntAttribute("id", objectId) != TIXML_SUCCESS) return "has no id (Tiled gives every object one)";
    const char* gidText = o->Attribute("gid");
    if (!gidText) {
        return format("is %s, not a picture of the tileset \"sprites\": place objects from that tileset",
                      shapeOf(o));
    }
    const std::optional<long long> gidValue = wholeNumber(gidText);
    if (!gidValue || *gidValue <= 0 || *gidValue > 0xFFFFFFFFLL) return format("has the gid \"%s\", which is no tile", gidText);
    const auto gidBits = static_cast<unsigned>(*gidValue);
    if (gidBits & 0xF0000000u) return "is flipped: the game draws its pictures unflipped";
    const Tileset* set = nullptr;
    const std::optional<Tile> tile = tileOf(sets, gidBits, &set);
    if (set && !set->readable) {
        *told = true;
        return "its tileset could not be read";
    }
    if (!tile) return format("shows the tile gid %u, which no tileset of the map holds", gidBits);
    const std::string picture = tile->image.empty() ? format("tile %u of %s", gidBits - set->firstGid, set->name.c_str())
                                                    : tile->image;

    // The type: the object's own when it has one, else its tile's; the two must agree,
    // so that what the designer sees is what the game places.
    const std::optional<int> tileType = spriteType(tile->type);
    const char* ownType = o->Attribute("type");
    if (!ownType || !*ownType) {
        if (tile->type.empty()) return format("shows %s, which is no sprite: its tile has no type", picture.c_str());
        if (!tileType) {
            return format("shows %s, whose tile has the type \"%s\", which is no sprite type (0 to 12)", picture.c_str(),
                          tile->type.c_str());
        }
        p->type = *tileType;
    } else {
        const std::optional<int> own = spriteType(ownType);
        if (!own) return format("has the type \"%s\", which is no sprite type (0 to 12)", ownType);
        if (tileType != own) {
            return format("has the type %d but shows %s, %s: make them agree (change the type, or Tiled: Replace Tile)",
                          *own, picture.c_str(),
                          tileType ? ("the picture of type " + std::to_string(*tileType)).c_str() : "which is no sprite");
        }
        p->type = *own;
    }

    double rotation = 0;
    if (o->QueryDoubleAttribute("rotation", &rotation) == TIXML_SUCCESS && rotation != 0) {
        return format("is turned by %s degrees: the game draws its pictures upright", num(rotation).c_str());
    }
    int visible = 1;
    if (o->QueryIntAttribute("visible", &visible) == TIXML_SUCCESS && visible == 0) {
        return "is hidden, and the game would place it all the same: show it or delete it";
    }
    double width = 0, height = 0;
    if (o->QueryDoubleAttribute("width", &width) != TIXML_SUCCESS || width == 0) width = tile->width;
    if (o->QueryDoubleAttribute("height", &height) != TIXML_SUCCESS || height == 0) height = tile->height;
    if (width != tile->width || height != tile->height) {
        return format("is drawn %s × %s, but its picture is %d × %d: the game draws the picture at its own size "
                      "(Tiled: Reset Tile Size)", num(width).c_str(), num(height).c_str(), tile->width, tile->height);
    }

    // The position: TinyXML's double conversion narrowed to float, as the level reader
    // reads it; an attribute left out is 0, as TMX has it.
    float xy[2] = {0, 0};
    const char* names[2] = {"x", "y"};
    for (int i = 0; i < 2; ++i) {
        double v = 0;
        const int got = o->QueryDoubleAttribute(names[i], &v);
        if (got == TIXML_WRONG_TYPE || (got == TIXML_SUCCESS && (!std::isfinite(v) ||
                                                                 std::fabs(v) > std::numeric_limits<float>::max()))) {
            return format("has the %s \"%s\", which is not a number", names[i], o->Attribute(names[i]));
        }
        xy[i] = static_cast<float>(v);
    }
    if (!(xy[0] >= 0 && xy[0] <= rules::kTrackWidth && xy[1] >= 0 && xy[1] <= rules::kChunkHeight)) {
        return format("lies outside the 540 × 1920 chunk (its centre at x %s y %s): a placement's centre is in "
                      "its chunk", shortest(xy[0]).c_str(), shortest(xy[1]).c_str());
    }
    p->x = xy[0];
    p->y = xy[1];

    p->id = *objectId;
    if (const TiXmlElement* prop = findProperty(o, kIdProperty)) {
        const std::string text = propertyValue(prop);
        const std::optional<long long> id = wholeNumber(text.c_str());
        if (!id || *id < std::numeric_limits<int>::min() || *id > std::numeric_limits<int>::max()) {
            return format("has the property \"%s\" \"%s\", which is no whole number", kIdProperty, text.c_str());
        }
        p->id = static_cast<int>(*id);
    }
    p->name = o->Attribute("name") ? o->Attribute("name") : "";
    return "";
}

}  // namespace

TileBook TileBook::ofBodies() {
    TileBook book;
    for (int t = rules::kFirstType; t <= rules::kLastType; ++t) {
        const rules::Body body = *rules::bodyOf(t);
        book.sprites[t] = {pictureName(t), static_cast<int>(body.width), static_cast<int>(body.height)};
    }
    book.wall = {std::string(kPictureFolder) + "/m1.png", static_cast<int>(rules::kWallFace),
                 static_cast<int>(rules::kScreenHeight)};
    book.background = {std::string(kPictureFolder) + "/background.png", static_cast<int>(rules::kTrackWidth),
                       static_cast<int>(rules::kChunkHeight)};
    return book;
}

std::string spriteTilesetText(const TileBook& book) {
    int maxW = 0, maxH = 0;
    for (const Picture& p : book.sprites) {
        maxW = std::max(maxW, p.width);
        maxH = std::max(maxH, p.height);
    }
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += format("<tileset version=\"1.8\" tiledversion=\"1.8.2\" name=\"sprites\" tilewidth=\"%d\" tileheight=\"%d\" "
                  "tilecount=\"%d\" columns=\"0\" objectalignment=\"center\">\n",
                  maxW, maxH, rules::kLastType + 1);
    out += " <grid orientation=\"orthogonal\" width=\"1\" height=\"1\"/>\n";
    for (int t = rules::kFirstType; t <= rules::kLastType; ++t) {
        const Picture& p = book.sprites[t];
        const rules::Body body = *rules::bodyOf(t);
        // The body as the tile's collision shape, centred on the picture: Tiled shows it on
        // every object with View > Show Tile Collision Shapes.
        const double bx = (p.width - static_cast<double>(body.width)) / 2;
        const double by = (p.height - static_cast<double>(body.height)) / 2;
        out += format(" <tile id=\"%d\" type=\"%d\">\n", t, t);
        out += imageElement(p, "  ");
        out += "  <objectgroup draworder=\"index\" id=\"2\">\n";
        out += format("   <object id=\"1\" name=\"body\" x=\"%s\" y=\"%s\" width=\"%s\" height=\"%s\"/>\n", num(bx).c_str(),
                      num(by).c_str(), shortest(body.width).c_str(), shortest(body.height).c_str());
        out += "  </objectgroup>\n";
        out += " </tile>\n";
    }
    out += "</tileset>\n";
    return out;
}

std::string trackTilesetText(const TileBook& book) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += format("<tileset version=\"1.8\" tiledversion=\"1.8.2\" name=\"track\" tilewidth=\"%d\" tileheight=\"%d\" "
                  "tilecount=\"1\" columns=\"0\" objectalignment=\"center\">\n",
                  book.wall.width, book.wall.height);
    out += " <grid orientation=\"orthogonal\" width=\"1\" height=\"1\"/>\n";
    out += " <tile id=\"0\">\n" + imageElement(book.wall, "  ") + " </tile>\n";
    out += "</tileset>\n";
    return out;
}

std::string mapText(const LevelData& level, const TileBook& book) {
    // Object ids: the level's own where Tiled can keep them, then free ones.
    std::map<int, int> uses;
    for (const rules::Placement& p : level.placements) ++uses[p.id];
    std::vector<int> ids;
    int next = 1;
    for (const rules::Placement& p : level.placements) {
        const bool own = p.id >= 1 && p.id <= kMaxObjectId && uses[p.id] == 1;
        ids.push_back(own ? p.id : 0);
        if (own) next = std::max(next, p.id + 1);
    }
    for (int& id : ids) {
        if (id == 0) id = next++;
    }

    const int wallW = book.wall.width, wallH = book.wall.height;
    const rules::Rect catLeft = rules::catRectOf(rules::kLeftWallX, rules::kCatY, -1, false);
    const rules::Rect catRight = rules::catRectOf(rules::kRightWallX, rules::kCatY, 1, false);
    const int trackObjects = 7;   // four wall strips, the frame, two columns

    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += format("<map version=\"1.8\" tiledversion=\"1.8.2\" orientation=\"orthogonal\" renderorder=\"right-down\" "
                  "width=\"%d\" height=\"%d\" tilewidth=\"%d\" tileheight=\"%d\" infinite=\"0\" "
                  "backgroundcolor=\"#1e2230\" nextlayerid=\"4\" nextobjectid=\"%d\">\n",
                  kMapColumns, kMapRows, kGridSize, kGridSize, next + trackObjects);
    if (!level.comment.empty()) {
        out += " <properties>\n";
        out += format("  <property name=\"%s\" value=\"%s\"/>\n", kCommentProperty, attributeText(level.comment).c_str());
        out += " </properties>\n";
    }
    out += format(" <tileset firstgid=\"%d\" source=\"%s\"/>\n", kSpriteFirstGid, kSpriteTileset);
    out += format(" <tileset firstgid=\"%d\" source=\"%s\"/>\n", kTrackFirstGid, kTrackTileset);
    out += format(" <imagelayer id=\"1\" name=\"%s\" locked=\"1\">\n", kBackgroundLayer);
    out += imageElement(book.background, "  ");
    out += " </imagelayer>\n";

    // The walls as the chunk lays them: a strip at each outer edge, one per screen.
    out += format(" <objectgroup id=\"2\" name=\"%s\" color=\"#ff50dc\" locked=\"1\">\n", kTrackLayer);
    int id = next;
    for (int row = 0; row < 2; ++row) {
        const double centreY = rules::kChunkHeight - (row + 0.5) * wallH;
        for (const double centreX : {wallW / 2.0, rules::kTrackWidth - wallW / 2.0}) {
            out += format("  <object id=\"%d\" name=\"wall\" gid=\"%d\" x=\"%s\" y=\"%s\" width=\"%d\" height=\"%d\"/>\n",
                          id++, kTrackFirstGid, num(centreX).c_str(), num(centreY).c_str(), wallW, wallH);
        }
    }
    out += format("  <object id=\"%d\" name=\"chunk\" x=\"0\" y=\"0\">\n", id++);
    const std::string w = shortest(rules::kTrackWidth), h = shortest(rules::kChunkHeight);
    out += "   <polyline points=\"0,0 " + w + ",0 " + w + "," + h + " 0," + h + " 0,0\"/>\n";
    out += "  </object>\n";
    for (const auto& [name, r] : {std::pair{"cat on the left wall", catLeft}, std::pair{"cat on the right wall", catRight}}) {
        out += format("  <object id=\"%d\" name=\"%s\" x=\"%s\" y=\"0\" width=\"%s\" height=\"%s\"/>\n", id++, name,
                      shortest(r.x).c_str(), shortest(r.width).c_str(), shortest(rules::kChunkHeight).c_str());
    }
    out += " </objectgroup>\n";

    out += format(" <objectgroup id=\"3\" name=\"%s\" draworder=\"index\">\n", kObjectLayer);
    for (std::size_t i = 0; i < level.placements.size(); ++i) {
        const rules::Placement& p = level.placements[i];
        const Picture& pic = book.sprites[rules::isKnownType(p.type) ? p.type : 0];
        std::string attrs = format("id=\"%d\"", ids[i]);
        if (!p.name.empty()) attrs += " name=\"" + attributeText(p.name) + "\"";
        attrs += format(" type=\"%d\" gid=\"%d\" x=\"%s\" y=\"%s\" width=\"%d\" height=\"%d\"", p.type,
                        kSpriteFirstGid + p.type, shortest(p.x).c_str(), shortest(p.y).c_str(), pic.width, pic.height);
        if (ids[i] == p.id) {
            out += "  <object " + attrs + "/>\n";
        } else {
            out += "  <object " + attrs + ">\n";
            out += "   <properties>\n";
            out += format("    <property name=\"%s\" type=\"int\" value=\"%d\"/>\n", kIdProperty, p.id);
            out += "   </properties>\n";
            out += "  </object>\n";
        }
    }
    out += " </objectgroup>\n";
    out += "</map>\n";
    return out;
}

MapRead readMap(const std::string& path) {
    MapRead out;
    const std::string file = baseName(path);
    std::string text;
    if (!readFile(path, &text)) {
        out.errors.push_back(format("%s: cannot read the file (%s)", file.c_str(), path.c_str()));
        return out;
    }
    TiXmlDocument doc;
    if (const std::string why = parseXml(text, &doc); !why.empty()) {
        out.errors.push_back(file + " " + why);
        return out;
    }
    const TiXmlElement* map = doc.RootElement();
    if (map->ValueStr() != "map") {
        out.errors.push_back(format("%s line %d: no Tiled map (the root element is <%s>, not <map>)", file.c_str(),
                                    map->Row(), map->Value()));
        return out;
    }
    out.readable = true;
    auto mapFault = [&](const TiXmlElement* at, const std::string& what) {
        out.errors.push_back(format("%s line %d: %s", file.c_str(), at->Row(), what.c_str()));
    };

    // The map: orthogonal, finite, the chunk's size.
    const char* orientation = map->Attribute("orientation");
    if (orientation && std::string(orientation) != "orthogonal") {
        mapFault(map, format("the map is %s; a chunk is an orthogonal map", orientation));
    }
    if (intAttribute(map, "infinite", 0) != 0) mapFault(map, "the map is infinite; a chunk is 540 × 1920");
    const long long w = 1LL * intAttribute(map, "width", 0) * intAttribute(map, "tilewidth", 0);
    const long long h = 1LL * intAttribute(map, "height", 0) * intAttribute(map, "tileheight", 0);
    if (w != kMapColumns * kGridSize || h != kMapRows * kGridSize) {
        mapFault(map, format("the map is %lld × %lld; a chunk is 540 × 1920", w, h));
    }
    if (const TiXmlElement* c = findProperty(map, kCommentProperty)) out.level.comment = propertyValue(c);

    // Tilesets, in the map or in their own files beside it.
    std::vector<Tileset> sets;
    for (const TiXmlElement* ts = map->FirstChildElement("tileset"); ts; ts = ts->NextSiblingElement("tileset")) {
        Tileset set;
        int first = 0;
        if (ts->QueryIntAttribute("firstgid", &first) != TIXML_SUCCESS || first < 1) {
            mapFault(ts, "a tileset without a first gid");
            continue;
        }
        set.firstGid = static_cast<unsigned>(first);
        if (const char* source = ts->Attribute("source")) {
            set.name = source;
            const std::string tsxPath = (fs::path(path).parent_path() / source).string();
            std::string tsx;
            TiXmlDocument tsxDoc;
            std::string why;
            if (!readFile(tsxPath, &tsx)) why = "cannot read the file (" + tsxPath + ")";
            else if (why = parseXml(tsx, &tsxDoc); why.empty() && tsxDoc.RootElement()->ValueStr() != "tileset")
                why = "no tileset (the root element is <" + tsxDoc.RootElement()->ValueStr() + ">)";
            if (!why.empty()) {
                mapFault(ts, format("the tileset %s: %s; the objects that show its tiles can't be converted", source,
                                    why.c_str()));
                set.readable = false;
            } else {
                readTilesetElement(tsxDoc.RootElement(), &set);
            }
        } else {
            set.name = ts->Attribute("name") ? ts->Attribute("name") : "(unnamed)";
            readTilesetElement(ts, &set);
        }
        sets.push_back(std::move(set));
    }

    // The level's layer; objects in any other layer but the track would be lost.
    std::vector<const TiXmlElement*> layers;
    collectObjectLayers(map, &layers);
    const TiXmlElement* level = nullptr;
    bool track = false;
    for (const TiXmlElement* layer : layers) {
        const std::string name = layer->Attribute("name") ? layer->Attribute("name") : "";
        const int objects = countObjects(layer);
        if (name == kObjectLayer && !level) {
            level = layer;
        } else if (name == kTrackLayer && !track) {
            track = true;
        } else if (name == kObjectLayer || name == kTrackLayer) {
            mapFault(layer, format("a second layer \"%s\": a map has one", name.c_str()));
        } else if (objects > 0) {
            mapFault(layer, format("the layer \"%s\" holds %d object%s, and only the layer \"%s\" is the level's: "
                                   "move %s there or delete %s",
                                   name.c_str(), objects, objects == 1 ? "" : "s", kObjectLayer,
                                   objects == 1 ? "it" : "them", objects == 1 ? "it" : "them"));
        }
    }
    if (!level) {
        mapFault(map, format("no object layer \"%s\", which holds the level", kObjectLayer));
        return out;
    }

    int index = 0;
    for (const TiXmlElement* o = level->FirstChildElement("object"); o; o = o->NextSiblingElement("object")) {
        ++index;
        rules::Placement p;
        p.line = o->Row();
        p.index = index;
        int objectId = 0;
        bool told = false;
        const std::string why = readObject(o, sets, &p, &objectId, &told);
        if (told) continue;
        if (!why.empty()) {
            const char* idText = o->Attribute("id");
            out.errors.push_back(format("%s line %d: object %s: %s", file.c_str(), o->Row(),
                                        idText ? idText : ("#" + std::to_string(index)).c_str(), why.c_str()));
            continue;
        }
        out.level.placements.push_back(std::move(p));
        out.objectIds.push_back(objectId);
    }

    // What the game would leave out of the level file is not converted.
    const std::size_t most = static_cast<std::size_t>(rules::maxPlacements());
    if (out.level.placements.size() > most) {
        const std::size_t beyond = out.level.placements.size() - most;
        out.errors.push_back(format("%s line %d: object %d%s: a level holds at most %zu placements, more than a chunk "
                                    "can show side by side",
                                    file.c_str(), out.level.placements[most].line, out.objectIds[most],
                                    beyond == 1 ? "" : format(" and the %zu objects after it", beyond - 1).c_str(),
                                    most));
        out.level.placements.resize(most);
        out.objectIds.resize(most);
    }

    // The game admits placements in list order, from the bottom of the chunk upward.
    const std::vector<rules::Placement>& ps = out.level.placements;
    for (std::size_t i = 1; i < ps.size(); ++i) {
        if (ps[i].y <= ps[i - 1].y) continue;
        out.notes.push_back(format("%s line %d: object %d (y %s) lies below object %d before it (y %s); the game "
                                   "admits placements from the bottom of the chunk upward: reorder the layer in "
                                   "Tiled, or import with --sort",
                                   file.c_str(), ps[i].line, out.objectIds[i], shortest(ps[i].y).c_str(),
                                   out.objectIds[i - 1], shortest(ps[i - 1].y).c_str()));
    }
    return out;
}

}  // namespace levels
