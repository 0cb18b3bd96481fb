// Sprite sheets: SpriteFrameCache::addSpriteFramesWithFile and the frame's texture.
#include <string>

#include "engine/base/Log.h"
#include "engine/base/Plist.h"
#include "engine/files/FileUtils.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/TextureCache.h"

namespace eng {

// The frame stores just the file name, so each call asks TextureCache again and gets a new texture
// once a changed renderer has emptied the cache.
Texture* SpriteFrame::getTexture() {
    return textureFile_.empty() ? nullptr : TextureCache::getInstance().addImage(textureFile_);
}

namespace {

// One frame's entry; false and `why` if it can't be used. After a parse fault
// (`complete` false) every key must be there: a frame cut short is left out.
bool readFrame(const plist::Value& v, bool complete, Size textureSize, Rect* rect, bool* rotated,
               Vec2* offset, Size* original, std::string* why) {
    if (v.type != plist::Value::Type::Dict) {
        *why = "not a <dict>";
        return false;
    }
    const plist::Value* frame = v.find("frame");
    if (!frame || !plist::parseRect(frame->str, rect)) {
        *why = frame ? "bad frame '" + frame->str + "'" : "no frame";
        return false;
    }
    if (rect->size.width <= 0 || rect->size.height <= 0 || rect->origin.x < 0 || rect->origin.y < 0) {
        *why = "empty or negative frame '" + frame->str + "'";
        return false;
    }
    // In a file parsed to its end these keys are optional. After a fault a missing one may have
    // been lost: without 'rotated', a turned frame would be drawn as an upright one.
    if (!complete && (!v.find("offset") || !v.find("rotated") || !v.find("sourceSize"))) {
        *why = "entry cut short";
        return false;
    }
    *rotated = v.boolOr("rotated", false);
    // a rotated frame occupies h x w pixels of the texture
    const float usedW = *rotated ? rect->size.height : rect->size.width;
    // A 30 x 50 frame at (480, 0) ends at x = 510 when upright but at 530 when rotated, which a
    // 512-pixel-wide texture refuses.
    const float usedH = *rotated ? rect->size.width : rect->size.height;
    // Width 0 means that the sheet gave no usable size; the bounds then go unchecked.
    if (textureSize.width > 0 && (rect->origin.x + usedW > textureSize.width ||
                                  rect->origin.y + usedH > textureSize.height)) {
        *why = "frame '" + frame->str + "' lies outside the " + std::to_string(int(textureSize.width)) +
               "x" + std::to_string(int(textureSize.height)) + " texture";
        return false;
    }
    *offset = Vec2();
    // An absent offset stays zero; one that is there but can't be read refuses the frame.
    if (const plist::Value* o = v.find("offset"); o && !plist::parsePoint(o->str, offset)) {
        *why = "bad offset '" + o->str + "'";
        return false;
    }
    *original = rect->size;
    // Without sourceSize the frame counts as untrimmed and keeps its upright size, also when
    // rotated.
    if (const plist::Value* s = v.find("sourceSize")) {
        Vec2 wh;
        if (!plist::parsePoint(s->str, &wh) || wh.x <= 0 || wh.y <= 0) {
            *why = "bad sourceSize '" + s->str + "'";
            return false;
        }
        *original = Size(wh.x, wh.y);
    }
    return true;
}

}  // namespace

int SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistName) {
    FileUtils& files = FileUtils::getInstance();
    if (!files.exists(plistName)) {
        ENG_LOGE("SpriteFrameCache", "sprite sheet '%s' not found", plistName.c_str());
        return 0;
    }
    const auto text = files.readText(plistName);
    if (!text) return 0;  // FileUtils logged why
    return addSpriteFramesFromText(*text, plistName);
}

int SpriteFrameCache::addSpriteFramesFromText(const std::string& text, const std::string& plistName) {
    plist::Value root;
    std::string parseError;
    // A parse fault doesn't stop the load: frames read into root before it are still tried, under
    // readFrame's stricter rule.
    const bool complete = plist::parse(text, &root, &parseError);
    std::string fault = parseError;  // the first thing wrong, for the one log line
    // Keeps the first fault; a parse error, already in `fault`, hides the later ones.
    auto note = [&](const std::string& what) {
        if (fault.empty()) fault = what;
    };

    const plist::Value* frames = root.find("frames");
    if (!frames || frames->type != plist::Value::Type::Dict) {
        note("no 'frames' dict");
        ENG_LOGE("SpriteFrameCache", "sprite sheet '%s': %s; no frames loaded", plistName.c_str(),
                 fault.c_str());
        return 0;
    }

    const plist::Value* meta = root.find("metadata");
    std::string textureName = meta ? meta->stringOr("textureFileName", "") : "";
    if (textureName.empty()) {
        // A base name 'hero.plist' gives 'hero.png'; with no dot, rfind returns npos and the whole
        // name is kept before '.png'.
        const std::string base = plistName.substr(FileUtils::folderOf(plistName).size());
        textureName = base.substr(0, base.rfind('.')) + ".png";
        note("no metadata/textureFileName (using '" + textureName + "')");
    }
    textureName = FileUtils::getInstance().nameBeside(plistName, textureName);
    Size textureSize;
    if (meta) {
        // Used for readFrame's bounds check alone, so a bad size is noted but the frames still
        // load.
        if (const plist::Value* s = meta->find("size")) {
            Vec2 wh;
            if (plist::parsePoint(s->str, &wh) && wh.x > 0 && wh.y > 0)
                textureSize = Size(wh.x, wh.y);
            else
                note("bad metadata/size '" + s->str + "'");
        }
    }

    if (frames->dict.empty()) note("no frames in the 'frames' dict");
    int added = 0;
    for (const auto& [name, entry] : frames->dict) {
        Rect rect;
        bool rotated = false;
        Vec2 offset;
        Size original;
        std::string why;
        if (name.empty()) {   // <key></key>: nothing could ever ask for it
            note("a frame without a name (line " + std::to_string(entry.line) + ")");
            continue;
        }
        // readFrame may fill some of these and still refuse, so they count only when it returns
        // true.
        if (!readFrame(entry, complete, textureSize, &rect, &rotated, &offset, &original, &why)) {
            note("frame '" + name + "' (line " + std::to_string(entry.line) + "): " + why);
            continue;
        }
        SpriteFrame* frame = SpriteFrame::create(textureName, rect, rotated, offset, original);
        if (!frame) continue;
        frame->setName(name);
        // The cache takes its own share here; until then the frame is held by the autorelease
        // pool. A name already cached from another sheet is replaced and still counts as added.
        addSpriteFrame(frame, name);
        ++added;
    }
    // One line per sheet: with three entries and one refused it ends in 'loaded 2 of 3 frames'.
    if (!fault.empty())
        ENG_LOGE("SpriteFrameCache", "sprite sheet '%s': %s; loaded %d of %zu frames", plistName.c_str(),
                 fault.c_str(), added, frames->dict.size());
    return added;
}

}  // namespace eng
