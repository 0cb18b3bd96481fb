// A named rectangle of a texture (a sprite-sheet frame), and the process-wide cache
// of frames loaded from sheets (".plist", see engine/README.md).
#pragma once

#include <string>
#include <vector>
#include <unordered_map>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace eng {

class Texture;

class SpriteFrame : public Ref {
public:
    // rect: upright frame rectangle in texture pixels (top-left origin); rotated: the
    // frame is stored turned 90° clockwise and occupies rect.h × rect.w pixels.
    static SpriteFrame* create(const std::string& textureFile, Rect rect, bool rotated,
                               Vec2 offset, Size originalSize);
    bool init() { return true; }
    const std::string& getTextureFile() const { return textureFile_; }
    Texture* getTexture();           // loaded through TextureCache on first use; may be null
    Rect getRect() const { return rect_; }
    bool isRotated() const { return rotated_; }
    Vec2 getOffset() const { return offset_; }
    Size getOriginalSize() const { return originalSize_; }
    const std::string& getName() const { return name_; }  // its name in the sheet ("" if none)
    void setName(const std::string& name) { name_ = name; }

private:
    std::string name_;
    std::string textureFile_;
    Rect rect_;
    bool rotated_ = false;
    Vec2 offset_;
    Size originalSize_;
};

class SpriteFrameCache {
public:
    static SpriteFrameCache& getInstance();
    // Loads every frame of a sheet into the cache (through addSpriteFrame);
    // the texture is metadata/textureFileName, looked up in the plist's folder, then
    // through the search paths. A fault logs one line naming the file and what; the
    // frames that could be read are added. Returns the number of frames added.
    int addSpriteFramesWithFile(const std::string& plistName);
    // The same for a sheet's text in memory; `plistName` names it in the log line and
    // its folder is where the texture is looked up first.
    int addSpriteFramesFromText(const std::string& text, const std::string& plistName);
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;  // nullptr if absent
    std::size_t size() const;
    // The texture files of the cached frames, each once, sorted.
    std::vector<std::string> getTextureFiles() const;
    void clear();
};

}  // namespace eng
