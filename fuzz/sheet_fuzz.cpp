// Sprite sheets from text (SpriteFrameCache::addSpriteFramesFromText). Promises
// checked: at most one log line per sheet; the count returned is the number of frames
// now in the cache; every frame kept has a finite, non-empty rectangle at x, y >= 0
// that lies inside metadata/size when the sheet gives one, a finite offset and a
// positive original size; and a sprite made of each frame draws whole triangles.
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/base/Plist.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/scene/Node.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/NullRenderer.h"

namespace {

bool finite(eng::Rect r) {
    return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width) &&
           std::isfinite(r.size.height);
}

// metadata/size as the sheet states it, if it states a usable one.
bool statedSize(const std::string& text, eng::Vec2* size) {
    eng::plist::Value root;
    std::string error;
    eng::plist::parse(text, &root, &error);
    const eng::plist::Value* meta = root.find("metadata");
    const eng::plist::Value* s = meta ? meta->find("size") : nullptr;
    return s && eng::plist::parsePoint(s->str, size) && size->x > 0 && size->y > 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::beginInput();
    eng::SpriteFrameCache& cache = eng::SpriteFrameCache::getInstance();
    cache.clear();
    const std::string text = fuzz::textOf(data, size);
    const int added = cache.addSpriteFramesFromText(text, "img/fuzz.plist");
    FUZZ_CHECK(added >= 0 && static_cast<std::size_t>(added) == cache.size(),
               "returned " + std::to_string(added) + " but the cache holds " + std::to_string(cache.size()));
    FUZZ_CHECK(fuzz::logLines().size() <= 1, std::to_string(fuzz::logLines().size()) + " log lines for one sheet");

    eng::Vec2 texture;
    const bool bounded = statedSize(text, &texture);
    eng::plist::Value root;
    std::string error;
    eng::plist::parse(text, &root, &error);
    const eng::plist::Value* frames = root.find("frames");
    if (frames) {
        eng::Node* holder = eng::Node::create();
        for (const auto& [name, entry] : frames->dict) {
            eng::SpriteFrame* f = cache.getSpriteFrameByName(name);
            if (!f) continue;
            const eng::Rect r = f->getRect();
            FUZZ_CHECK(finite(r) && r.size.width > 0 && r.size.height > 0 && r.origin.x >= 0 && r.origin.y >= 0,
                       "frame '" + name + "' kept with an unusable rectangle");
            const float usedW = f->isRotated() ? r.size.height : r.size.width;
            const float usedH = f->isRotated() ? r.size.width : r.size.height;
            if (bounded)
                FUZZ_CHECK(r.origin.x + usedW <= texture.x && r.origin.y + usedH <= texture.y,
                           "frame '" + name + "' kept outside metadata/size");
            FUZZ_CHECK(std::isfinite(f->getOffset().x) && std::isfinite(f->getOffset().y),
                       "frame '" + name + "' kept with an offset that is not finite");
            const eng::Size o = f->getOriginalSize();
            FUZZ_CHECK(std::isfinite(o.width) && std::isfinite(o.height) && o.width > 0 && o.height > 0,
                       "frame '" + name + "' kept with an unusable original size");
            FUZZ_CHECK(f->getName() == name, "frame '" + name + "' is named '" + f->getName() + "'");
            holder->addChild(eng::Sprite::createWithSpriteFrame(f));
        }
        fuzz::NullRenderer renderer;
        holder->visit(renderer, eng::DrawState{});
    }
    fuzz::endInput();
    return 0;
}
