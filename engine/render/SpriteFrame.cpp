// SpriteFrame data and the sprite-frame cache's table. Loading sheets into the cache
// and a frame's texture live in SpriteSheet.cpp.
#include "engine/render/SpriteFrame.h"

#include <set>

#include "engine/base/Log.h"

namespace eng {

namespace {

// The one cache's frames by name; each entry holds a share of its frame.
std::unordered_map<std::string, RefPtr<SpriteFrame>>& frameTable() {
    static std::unordered_map<std::string, RefPtr<SpriteFrame>> table;
    return table;
}

}  // namespace

SpriteFrame* SpriteFrame::create(const std::string& textureFile, Rect rect, bool rotated,
                                 Vec2 offset, Size originalSize) {
    SpriteFrame* frame = makeAutoreleased<SpriteFrame>();
    frame->textureFile_ = textureFile;
    frame->rect_ = rect;
    frame->rotated_ = rotated;
    frame->offset_ = offset;
    frame->originalSize_ = originalSize;
    return frame;
}

SpriteFrameCache& SpriteFrameCache::getInstance() {
    static SpriteFrameCache cache;
    return cache;
}

// Retains the frame; a frame already cached under that name is replaced.
void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame || name.empty()) {
        ENG_LOGW("SpriteFrameCache", "addSpriteFrame refused: %s", frame ? "empty name" : "no frame");
        return;
    }
    frameTable()[name] = frame;
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    const auto& table = frameTable();
    auto it = table.find(name);
    return it == table.end() ? nullptr : it->second.get();
}

std::size_t SpriteFrameCache::size() const { return frameTable().size(); }

std::vector<std::string> SpriteFrameCache::getTextureFiles() const {
    std::set<std::string> files;
    for (const auto& [name, frame] : frameTable()) files.insert(frame->getTextureFile());
    return {files.begin(), files.end()};
}

void SpriteFrameCache::clear() { frameTable().clear(); }

}  // namespace eng
