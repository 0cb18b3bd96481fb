// A named rectangle of a texture (a sprite-sheet frame), and the process-wide cache
// of frames loaded from sheets (".plist", see engine/README.md).
#pragma once

#include <string>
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

private:
    std::string textureFile_;
    Rect rect_;
    bool rotated_ = false;
    Vec2 offset_;
    Size originalSize_;
};

class SpriteFrameCache {
public:
    static SpriteFrameCache& getInstance();
    // Loads every frame of a sheet; the texture file is looked up next to the plist
    // name through the search paths. Returns the number of frames added (0 on error,
    // with one log line).
    int addSpriteFramesWithFile(const std::string& plistName);
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;  // nullptr if absent
    std::size_t size() const;
    void clear();
};

}  // namespace eng
