/*
 * Turns a layout's JSON text into a tree of nodes, logging what is wrong and carrying on with the
 * rest. The text is parsed into a document, the picture names under its root are handed to the
 * texture cache for decoding, and then Builder walks the JSON recursively. For each widget object
 * a Reader gives typed access to its keys, create makes the node and sets what belongs to its
 * kind, applyCommon sets what all kinds share, and the children are added last. The Reader and
 * Builder hold references into the document and the file name, so both must outlive the build.
 */
#include "engine/ui/LayoutReader.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <optional>

#include "engine/armature/Armature.h"
#include "engine/base/FrameNotes.h"
#include "engine/base/Log.h"
#include "engine/files/FileUtils.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"
#include "engine/ui/AtlasLabel.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Panel.h"
#include "engine/ui/Text.h"

namespace eng {

namespace {

using Value = rapidjson::Value;

const char* const kTag = "layout";

// Deeper trees are cut off: no layout of ours needs this, and a hostile file must
// not exhaust the stack.
constexpr int kMaxDepth = 64;

// Keys accepted on a widget of any kind, even where the kind makes no use of them: "height" on a
// Text passes checkKeys although applySize returns before reading it. A new key read in
// applyCommon or build belongs here too, or it would be reported as ignored while taking effect.
const char* const kCommonKeys[] = {"kind",    "name",    "tag",      "x",       "y",
                                   "width",   "height",  "anchorX",  "anchorY", "scaleX",
                                   "scaleY",  "rotation", "visible", "touchable", "opacity",
                                   "color",   "z",       "children"};

// An initializer_list does not own its elements. The entries of kKinds are initialised in place
// with static storage, so their lists last for the whole run; one assigned from a braced list
// inside a function would dangle.
struct KindKeys {
    const char* kind;
    std::initializer_list<const char*> keys;
};

// Must be kept in step with Builder::create. A kind listed here without a branch there yields
// nullptr, and build then drops the widget with its children; a branch there without an entry here
// is not reached, because build asks findKind first.
const KindKeys kKinds[] = {
    {"Node", {}},
    {"Panel", {"background", "image", "frame"}},
    {"Image", {"image", "frame", "sizeToImage"}},
    {"Button", {"normal", "pressed", "disabled", "enabled", "bright", "title", "titleSize", "titleColor"}},
    {"AtlasLabel", {"charMap", "itemWidth", "itemHeight", "startChar", "text"}},
    {"Text", {"text", "font", "fontSize", "textColor", "align"}},
    {"LoadingBar", {"image", "frame", "percent", "direction"}},
    {"Armature", {"armature", "animation", "loop"}},
    {"Sprite", {"image", "frame"}},
    {"Particle", {"file"}},
};

// The match is exact and case-sensitive, so "image" does not find "Image". The result points into
// the static table and needs no freeing.
const KindKeys* findKind(const std::string& kind) {
    for (const KindKeys& k : kKinds) {
        if (kind == k.kind) return &k;
    }
    return nullptr;
}

// The default value, an empty name with source File, stands in for a character map that is missing
// or of the wrong type.
struct PictureRef {
    std::string name;
    PictureSource source = PictureSource::File;
};

// One widget description being read: typed access to its keys, each wrong value
// logged once with the file and the widget.
class Reader {
public:
    // Keeps references to `file` and `obj`, not copies, and `obj` must be a JSON object, since
    // looking up members is not defined for other values. build and its caller check that before a
    // Reader is made.
    Reader(const std::string& file, const Value& obj, std::string who)
        : file_(file), obj_(obj), who_(std::move(who)) {}

    const std::string& who() const { return who_; }
    // Tells a missing key from one of the wrong type, as the typed getters give nullopt for both.
    // Callers use it to report a missing key without a second message for a wrong value.
    bool has(const char* key) const { return obj_.HasMember(key); }

    void complain(const std::string& what) const {
        ENG_LOGW(kTag, "%s: widget '%s': %s", file_.c_str(), who_.c_str(), what.c_str());
    }
    void wrongType(const char* key, const char* what) const {
        complain(std::string("key '") + key + "' is not " + what);
    }

    // A missing key gives nullopt silently, a wrong value gives nullopt after a log line. The
    // other getters below follow the same rule, so callers need no logging of their own for wrong
    // types.
    std::optional<float> number(const char* key) const {
        const Value* v = find(key);
        if (!v) return std::nullopt;
        if (!v->IsNumber()) {
            wrongType(key, "a number");
            return std::nullopt;
        }
        const double d = v->GetDouble();
        // Tested after narrowing to float: 1e39 is finite as a double but beyond the float range,
        // so it is refused here instead of putting an infinity into the geometry.
        if (!std::isfinite(static_cast<float>(d))) {
            wrongType(key, "a number in range");
            return std::nullopt;
        }
        return static_cast<float>(d);
    }
    // The default replaces a wrong value as well as a missing one.
    float number(const char* key, float def) const { return number(key).value_or(def); }

    // Goes through float, so whole numbers are exact up to 16,777,216. Fractions are accepted and
    // rounded with halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    std::optional<int> integer(const char* key) const {
        const std::optional<float> f = number(key);
        if (!f) return std::nullopt;
        // Clamped well inside int so that the conversion is defined.
        return static_cast<int>(std::lround(std::clamp(*f, -1.0e9f, 1.0e9f)));
    }
    int integer(const char* key, int def) const { return integer(key).value_or(def); }

    std::optional<bool> boolean(const char* key) const {
        const Value* v = find(key);
        if (!v) return std::nullopt;
        // Numbers are not taken as truth values: 0 or 1 is logged and the caller's default
        // applies.
        if (!v->IsBool()) {
            wrongType(key, "true or false");
            return std::nullopt;
        }
        return v->GetBool();
    }
    bool boolean(const char* key, bool def) const { return boolean(key).value_or(def); }

    std::optional<std::string> string(const char* key) const {
        const Value* v = find(key);
        if (!v) return std::nullopt;
        if (!v->IsString()) {
            wrongType(key, "a string");
            return std::nullopt;
        }
        return std::string(v->GetString(), v->GetStringLength());
    }

    // [r, g, b] (and with alpha, [r, g, b, a]); components 0..255.
    std::optional<Color4B> color(const char* key, bool withAlpha) const {
        const Value* v = find(key);
        if (!v) return std::nullopt;
        // A value that is not an array counts as length 0 and so fails the length test. The loop
        // stops at the first component that is not a number, which means comp below reads numbers
        // alone.
        const unsigned n = v->IsArray() ? v->Size() : 0;
        bool ok = n == 3 || (withAlpha && n == 4);
        for (unsigned i = 0; ok && i < n; ++i) ok = (*v)[i].IsNumber();
        if (!ok) {
            wrongType(key, withAlpha ? "[r, g, b] or [r, g, b, a]" : "[r, g, b]");
            return std::nullopt;
        }
        // Clamps before rounding, so the cast to a byte cannot wrap: 300 becomes 255, -5 becomes 0
        // and 127.5 becomes 128.
        auto comp = [&](unsigned i) {
            return static_cast<std::uint8_t>(std::lround(std::clamp((*v)[i].GetDouble(), 0.0, 255.0)));
        };
        return Color4B{comp(0), comp(1), comp(2), n == 4 ? comp(3) : std::uint8_t{255}};
    }

    // A file name, or {"frame": "name"}.
    std::optional<PictureRef> picture(const char* key) const {
        const Value* v = find(key);
        if (!v) return std::nullopt;
        if (v->IsString()) return PictureRef{v->GetString(), PictureSource::File};
        if (v->IsObject()) {
            auto f = v->FindMember("frame");
            // The object must hold "frame" and nothing else. checkKeys looks at the widget's own
            // keys and not inside this object, so a stray key here would otherwise go unnoticed.
            if (f != v->MemberEnd() && f->value.IsString() && v->MemberCount() == 1) {
                return PictureRef{f->value.GetString(), PictureSource::Frame};
            }
        }
        wrongType(key, "a picture (a file name or {\"frame\": name})");
        return std::nullopt;
    }

    // The "image" key (file or frame) or the "frame" key (a frame name).
    std::optional<PictureRef> imageOrFrame() const {
        // "image" may itself be a {"frame": name} object, so the result can be a frame by either
        // key. When "image" is present but malformed it is logged and a good "frame" is used in
        // its place.
        std::optional<PictureRef> image = picture("image");
        if (has("frame")) {
            std::optional<std::string> frame = string("frame");
            if (image && frame) {
                complain("keys 'image' and 'frame' both name a picture: 'image' is used");
            } else if (frame) {
                return PictureRef{*frame, PictureSource::Frame};
            }
        }
        return image;
    }

    // Only logs; it removes nothing from the object. Its use is to bring misspelt keys to light,
    // which the getters would treat as missing.
    void checkKeys(const KindKeys& kind) const {
        for (auto m = obj_.MemberBegin(); m != obj_.MemberEnd(); ++m) {
            const char* key = m->name.GetString();
            auto same = [&](const char* k) { return std::strcmp(k, key) == 0; };
            if (std::any_of(std::begin(kCommonKeys), std::end(kCommonKeys), same)) continue;
            if (std::any_of(kind.keys.begin(), kind.keys.end(), same)) continue;
            complain(std::string("unknown key '") + key + "' (kind " + kind.kind + "), ignored");
        }
    }

private:
    // A key holding null counts as present, so the getters report it as a wrong type and not as
    // missing. The pointer is into the document and lasts as long as that does.
    const Value* find(const char* key) const {
        auto m = obj_.FindMember(key);
        return m == obj_.MemberEnd() ? nullptr : &m->value;
    }

    const std::string& file_;
    const Value& obj_;
    std::string who_;
};

// One Builder serves one layout. Its only state is the file name for messages; path, depth and z
// travel through the arguments of build, which keeps the recursion free of shared state.
class Builder {
public:
    explicit Builder(const std::string& file) : file_(file) {}

    // Builds one widget and its children; *z gets its "z" for the parent's addChild.
    Node* build(const Value& obj, const std::string& path, int depth, int* z);

private:
    Node* create(const std::string& kind, const Reader& in);
    void applySize(Node* node, const std::string& kind, const Reader& in);
    void applyCommon(Node* node, const std::string& kind, const Reader& in);

    const std::string& file_;
};

// Sets only what belongs to the kind. applyCommon runs afterwards and writes tag, anchor,
// position, scale, rotation, visibility and opacity even when their keys are missing, so a value
// given to one of those here would be overwritten.
Node* Builder::create(const std::string& kind, const Reader& in) {
    if (kind == "Node") return Node::create();
    if (kind == "Panel") {
        Panel* p = Panel::create();
        if (auto c = in.color("background", true)) p->setBackgroundColor(*c);
        if (auto pic = in.imageOrFrame()) p->setBackgroundImage(pic->name, pic->source);
        return p;
    }
    if (kind == "Image") {
        ImageView* v = ImageView::create();
        if (auto pic = in.imageOrFrame()) v->loadTexture(pic->name, pic->source);
        return v;
    }
    if (kind == "Button") {
        Button* b = Button::create();
        if (auto pic = in.picture("normal")) b->loadTextureNormal(pic->name, pic->source);
        if (auto pic = in.picture("pressed")) b->loadTexturePressed(pic->name, pic->source);
        if (auto pic = in.picture("disabled")) b->loadTextureDisabled(pic->name, pic->source);
        b->setEnabled(in.boolean("enabled", true));
        b->setBright(in.boolean("bright", true));
        if (auto size = in.number("titleSize")) b->setTitleFontSize(*size);
        if (auto c = in.color("titleColor", false)) b->setTitleColor({c->r, c->g, c->b});
        if (auto title = in.string("title")) b->setTitleText(*title);
        return b;
    }
    if (kind == "AtlasLabel") {
        AtlasLabel* l = AtlasLabel::create();
        PictureRef map = in.picture("charMap").value_or(PictureRef{});
        char start = '0';
        if (auto s = in.string("startChar")) {
            // Counts bytes, not letters: a character outside ASCII takes two or more bytes in
            // UTF-8, so it is refused and '0' stays.
            if (s->size() == 1) {
                start = (*s)[0];
            } else {
                in.wrongType("startChar", "one character");
            }
        }
        l->setProperty(in.string("text").value_or(""), map.name, in.integer("itemWidth", 0),
                       in.integer("itemHeight", 0), start, map.source);
        return l;
    }
    if (kind == "Text") {
        Text* t = Text::create();
        if (auto font = in.string("font")) t->setFontName(*font);
        t->setFontSize(in.number("fontSize", 24));
        if (auto c = in.color("textColor", false)) t->setTextColor({c->r, c->g, c->b});
        if (auto align = in.string("align")) {
            if (*align == "left") {
                t->setAlignment(TextAlign::Left);
            } else if (*align == "center") {
                t->setAlignment(TextAlign::Center);
            } else if (*align == "right") {
                t->setAlignment(TextAlign::Right);
            } else {
                in.wrongType("align", "\"left\", \"center\" or \"right\"");
            }
        }
        // For a Text, "width" is the width at which lines wrap. It has to be applied here because
        // applySize skips this kind.
        if (auto w = in.number("width")) t->setTextAreaWidth(*w);
        t->setString(in.string("text").value_or(""));
        return t;
    }
    if (kind == "LoadingBar") {
        LoadingBar* bar = LoadingBar::create();
        if (auto pic = in.imageOrFrame()) bar->loadTexture(pic->name, pic->source);
        bar->setPercent(in.number("percent", 100));
        if (auto dir = in.string("direction")) {
            if (*dir == "left") {
                bar->setDirection(LoadingBar::Direction::Left);
            } else if (*dir == "right") {
                bar->setDirection(LoadingBar::Direction::Right);
            } else {
                in.wrongType("direction", "\"left\" or \"right\"");
            }
        }
        return bar;
    }
    if (kind == "Armature") {
        std::optional<std::string> name = in.string("armature");
        // A name of the wrong type has been logged by string() above, so this speaks up only when
        // the key is absent. Either way an armature with an empty name is asked for.
        if (!in.has("armature")) in.complain("key 'armature' is missing: an empty armature");
        Armature* a = Armature::create(name.value_or(""));
        const int animation = in.integer("animation", -1);
        const bool loop = in.boolean("loop", true);
        // Without "animation" the index is -1 and nothing is started; "loop" then has no effect.
        if (a && animation >= 0) a->play(animation, loop);
        return a;
    }
    if (kind == "Sprite") {
        Sprite* s = Sprite::create();
        if (auto pic = in.imageOrFrame()) {
            // Sprite has a separate setter for files and for sheet frames, where the widgets above
            // take the source as an argument.
            if (pic->source == PictureSource::File) {
                s->setTexture(pic->name);
            } else {
                s->setSpriteFrame(pic->name);
            }
        }
        return s;
    }
    if (kind == "Particle") {
        std::optional<std::string> file = in.string("file");
        if (!in.has("file")) in.complain("key 'file' is missing: an empty particle system");
        return file ? ParticleSystem::create(*file) : ParticleSystem::create();
    }
    return nullptr;
}

// Runs after create, so the pictures that give a widget its natural size have already been set.
void Builder::applySize(Node* node, const std::string& kind, const Reader& in) {
    if (kind == "Text" || kind == "AtlasLabel") return;   // sized by their text (Text: width wraps)
    std::optional<float> w = in.number("width"), h = in.number("height");
    auto* widget = dynamic_cast<Widget*>(node);
    if (kind == "Image") {
        std::optional<bool> fit = in.boolean("sizeToImage");
        // A size given in the layout wins unless sizeToImage says otherwise.
        if (fit.value_or(!w && !h)) {
            if (w || h) in.complain("keys 'width' and 'height' ignored: sizeToImage is true");
            widget->ignoreContentAdaptWithSize(true);
            return;
        }
    }
    if (!w && !h) return;
    // Read while the widget still follows its picture, so a dimension left out keeps the
    // picture's: with a picture of 80 × 40 and "width": 120 the size becomes 120 × 40.
    const Size now = node->getContentSize();
    // Has to be switched off for a size to hold; otherwise a Button or Image would go on taking
    // its picture's size.
    if (widget) widget->ignoreContentAdaptWithSize(false);
    node->setContentSize(Size(w.value_or(now.width), h.value_or(now.height)));
}

// Most values are written with an explicit default, whatever the node was created with. "name",
// "color" and "touchable" are applied only when given, which leaves the kind's own setting in
// place.
void Builder::applyCommon(Node* node, const std::string& kind, const Reader& in) {
    if (auto name = in.string("name")) node->setName(*name);
    node->setTag(in.integer("tag", -1));
    applySize(node, kind, in);
    // Position refers to the anchor, so this choice moves things on screen: Node and Panel are
    // placed by their origin, the other kinds by their centre.
    const float defaultAnchor = (kind == "Node" || kind == "Panel") ? 0.0f : 0.5f;
    node->setAnchorPoint({in.number("anchorX", defaultAnchor), in.number("anchorY", defaultAnchor)});
    node->setPosition(in.number("x", 0), in.number("y", 0));
    node->setScale(in.number("scaleX", 1), in.number("scaleY", 1));
    node->setRotation(in.number("rotation", 0));
    node->setVisible(in.boolean("visible", true));
    // Clamped before the cast, as a byte would wrap: 300 gives 255 and not 44.
    node->setOpacity(static_cast<std::uint8_t>(std::clamp(in.integer("opacity", 255), 0, 255)));
    if (auto c = in.color("color", false)) node->setColor({c->r, c->g, c->b});
    // Has no default on purpose of the test: a Button is touch-enabled from the start, and writing
    // false for a missing key would switch it off.
    if (auto touchable = in.boolean("touchable")) {
        if (auto* widget = dynamic_cast<Widget*>(node)) {
            widget->setTouchEnabled(*touchable);
        } else if (*touchable) {
            in.complain("key 'touchable' ignored: a " + kind + " is not a widget");
        }
    }
}

Node* Builder::build(const Value& obj, const std::string& path, int depth, int* z) {
    // Messages name the widget by its name, or by its place in the tree when unnamed.
    std::string who = path;
    // Looked up directly because the Reader needs the name for its messages before it exists. A
    // "name" that is not a string is reported later by applyCommon, under the path; "root/2/0" is
    // the first child of the root's third child.
    auto nameIt = obj.FindMember("name");
    if (nameIt != obj.MemberEnd() && nameIt->value.IsString() && nameIt->value.GetStringLength() > 0) {
        who = nameIt->value.GetString();
    }
    Reader in(file_, obj, who);

    std::string kind = "Node";
    // Stays null when the kind is missing, malformed or unknown. The key check is then skipped,
    // since the plain Node standing in would have each key meant for the intended kind reported as
    // unknown.
    const KindKeys* keys = nullptr;
    if (std::optional<std::string> k = in.string("kind")) {
        keys = findKind(*k);
        if (keys) {
            kind = *k;
        } else {
            in.complain("unknown kind '" + *k + "', built a plain Node");
        }
    } else if (!in.has("kind")) {
        in.complain("key 'kind' is missing, built a plain Node");
    }
    if (keys) in.checkKeys(*keys);

    Node* node = create(kind, in);
    // Gives up the whole subtree: the children are not visited, and the caller adds nothing.
    if (!node) return nullptr;
    applyCommon(node, kind, in);
    *z = in.integer("z", 0);

    auto children = obj.FindMember("children");
    if (children == obj.MemberEnd()) return node;
    if (!children->value.IsArray()) {
        in.wrongType("children", "an array");
        return node;
    }
    // The root has depth 0, so widgets at depth 64 are still built and only their children are
    // left out, which allows 65 levels in all.
    if (depth >= kMaxDepth) {
        in.complain("key 'children' skipped: widgets nested deeper than " + std::to_string(kMaxDepth));
        return node;
    }
    const Value& list = children->value;
    for (unsigned i = 0; i < list.Size(); ++i) {
        // The index counts skipped entries too, so the path matches the place in the file.
        const std::string childPath = path + "/" + std::to_string(i);
        if (!list[i].IsObject()) {
            in.complain("child " + std::to_string(i) + " is not an object, skipped");
            continue;
        }
        int childZ = 0;
        // A child's "z" comes back through the pointer because it is the parent's addChild that
        // takes it. Children are added in file order, and one that could not be built is left out
        // while its siblings go on.
        if (Node* child = build(list[i], childPath, depth + 1, &childZ)) node->addChild(child, childZ);
    }
    return node;
}

// Every string in the layout that ends in ".png", in the order written: the picture
// files, and frame names, which the prefetch skips as no file holds them.
std::vector<std::string> pictureNames(const Value& top) {
    std::vector<std::string> names;
    // An explicit stack instead of recursion: this walk has no depth limit like kMaxDepth, and the
    // parser accepts deep nesting.
    std::vector<const Value*> todo{&top};
    while (!todo.empty()) {
        const Value* v = todo.back();
        todo.pop_back();
        if (v->IsString()) {
            // More than four characters are required, so a bare ".png" is not taken as a name. The
            // comparison is case-sensitive, and repeated names are kept.
            const std::size_t n = v->GetStringLength();
            if (n > 4 && std::strcmp(v->GetString() + n - 4, ".png") == 0) names.emplace_back(v->GetString(), n);
        } else if (v->IsObject()) {
            // Pushed from last to first because the stack hands back the newest entry first: for
            // members a, b the order pushed is b, a and the order visited a, b. Only values are
            // looked at, not the keys.
            for (auto m = v->MemberEnd(); m != v->MemberBegin();) todo.push_back(&(--m)->value);
        } else if (v->IsArray()) {
            for (auto e = v->End(); e != v->Begin();) todo.push_back(--e);
        }
    }
    return names;
}

// The layout's JSON into `doc`; false, said once (the run asks for its layouts again each
// time), when it is not JSON.
bool parse(const std::string& text, const std::string& fileName, rapidjson::Document* doc) {
    // Iterative parsing: nesting depth cannot exhaust the stack.
    doc->Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    if (!doc->HasParseError()) return true;
    const std::size_t offset = doc->GetErrorOffset();
    const long line =
        1 + std::count(text.begin(), text.begin() + static_cast<long>(std::min(offset, text.size())), '\n');
    char what[512];
    std::snprintf(what, sizeof what, "%s: not JSON: %s (offset %zu, line %ld)", fileName.c_str(),
                  rapidjson::GetParseError_En(doc->GetParseError()), offset, line);
    // The full message serves as the key for reporting once, so a different error or position in
    // the same file counts as a new one.
    if (FileUtils::getInstance().firstReport(what)) ENG_LOGW(kTag, "%s", what);
    return false;
}

}  // namespace

// The parsed document is dropped on return; a later load reads and parses the file again and gains
// only from the pictures.
void LayoutReader::prefetch(const std::string& name) {
    std::optional<std::string> text = FileUtils::getInstance().readText(name);
    if (!text) return;   // FileUtils named the missing file
    rapidjson::Document doc;
    if (parse(*text, name, &doc)) TextureCache::getInstance().prefetch(pictureNames(doc), true);
}

Node* LayoutReader::load(const std::string& name) {
    FrameNotes::Scope note("layout");
    std::optional<std::string> text = FileUtils::getInstance().readText(name);
    if (!text) return nullptr;   // FileUtils named the missing file
    return loadFromText(*text, name);
}

Node* LayoutReader::loadFromText(const std::string& text, const std::string& fileName) {
    rapidjson::Document doc;
    if (!parse(text, fileName, &doc)) return nullptr;
    const Value& top = doc;   // read through the const view, as every widget is
    const Value* root = nullptr;
    // Looking up a member is valid only on an object, and a JSON file may hold an array or a bare
    // value at the top. A "root" that is not an object is treated like a missing one.
    if (top.IsObject()) {
        auto it = top.FindMember("root");
        if (it != top.MemberEnd() && it->value.IsObject()) root = &it->value;
    }
    if (!root) {
        if (FileUtils::getInstance().firstReport(fileName + ": no root"))
            ENG_LOGW(kTag, "%s: no \"root\" object: a layout is {\"root\": {widget}}", fileName.c_str());
        return nullptr;
    }
    // Its pictures decode on the renderer's threads while the widgets are made.
    TextureCache::getInstance().prefetch(pictureNames(*root));
    // build needs somewhere to put the root's "z", but the value is discarded: whoever adds the
    // tree to a parent chooses its order.
    int z = 0;
    return Builder(fileName).build(*root, "root", 0, &z);
}

}  // namespace eng
