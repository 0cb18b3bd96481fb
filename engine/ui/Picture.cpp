#include "engine/ui/Picture.h"

#include <algorithm>
#include <set>

#include "engine/base/Log.h"
#include "engine/render/TextureCache.h"

namespace eng {

namespace {

// A missing frame is named once per process, like a missing file in TextureCache:
// a widget that asks for it every frame must not flood the log.
void logMissingFrame(const std::string& name) {
    static std::set<std::string> logged;
    if (logged.insert(name).second) ENG_LOGW("ui", "no sprite frame \"%s\" is loaded", name.c_str());
}

}  // namespace

bool Picture::load(const std::string& name, PictureSource source) {
    clear();
    name_ = name;
    source_ = source;
    if (name.empty()) return false;
    if (source == PictureSource::File) {
        Texture* t = TextureCache::getInstance().addImage(name);
        if (!t) return false;
        texture_.reset(t);
        original_ = Size(static_cast<float>(t->getWidth()), static_cast<float>(t->getHeight()));
        rect_ = Rect(0, 0, original_.width, original_.height);
        trim_ = rect_;
    } else {
        SpriteFrame* f = SpriteFrameCache::getInstance().getSpriteFrameByName(name);
        if (!f) {
            logMissingFrame(name);
            return false;
        }
        frame_.reset(f);
        rect_ = f->getRect();
        rotated_ = f->isRotated();
        original_ = f->getOriginalSize();
        if (original_.width <= 0 || original_.height <= 0) original_ = rect_.size;
        // The offset moves the trimmed rectangle's centre from the picture's centre, y up.
        const Vec2 off = f->getOffset();
        trim_ = Rect((original_.width - rect_.size.width) / 2 + off.x,
                     (original_.height - rect_.size.height) / 2 - off.y, rect_.size.width,
                     rect_.size.height);
    }
    return true;
}

void Picture::clear() {
    *this = Picture();
}

Texture* Picture::texture() const {
    if (texture_) return texture_.get();
    if (frame_) return frame_->getTexture();
    return nullptr;
}

Vec2 Picture::texturePixel(Vec2 p) const {
    const float u = p.x - trim_.origin.x;   // upright, inside the trimmed rectangle
    const float v = p.y - trim_.origin.y;
    if (!rotated_) return {rect_.origin.x + u, rect_.origin.y + v};
    // Turned 90° clockwise: the upright column u becomes the stored row u, and the
    // upright bottom row becomes the stored left column.
    return {rect_.origin.x + (rect_.size.height - v), rect_.origin.y + u};
}

void Picture::draw(Renderer& r, const Transform& world, Rect src, Rect dest, Color4B color) const {
    Texture* tex = texture();
    // A texture without a backend handle (sized without a renderer, or outlived its
    // renderer) draws nothing.
    if (!tex || !tex->getHandle() || tex->getWidth() <= 0 || tex->getHeight() <= 0) return;
    if (src.size.width <= 0 || src.size.height <= 0) return;
    // Only the trimmed rectangle has pixels; the rest of the picture is transparent.
    const float x0 = std::max(src.getMinX(), trim_.getMinX());
    const float x1 = std::min(src.getMaxX(), trim_.getMaxX());
    const float y0 = std::max(src.getMinY(), trim_.getMinY());
    const float y1 = std::min(src.getMaxY(), trim_.getMaxY());
    if (x1 <= x0 || y1 <= y0) return;

    const float sx = dest.size.width / src.size.width;
    const float sy = dest.size.height / src.size.height;
    // Picture rows grow downwards, node space grows upwards: the top of src lands on
    // the top of dest.
    auto toNode = [&](float px, float py) {
        return Vec2(dest.origin.x + (px - src.origin.x) * sx, dest.getMaxY() - (py - src.origin.y) * sy);
    };
    const float tw = static_cast<float>(tex->getWidth());
    const float th = static_cast<float>(tex->getHeight());
    auto uv = [&](float px, float py) {
        const Vec2 t = texturePixel({px, py});
        return Vec2(t.x / tw, t.y / th);
    };
    // bottom-left, bottom-right, top-right, top-left, as drawQuad takes them
    const Vec2 corners[4] = {{x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}};
    Vertex quad[4];
    for (int i = 0; i < 4; ++i) {
        const Vec2 p = corners[i];
        quad[i].position = world.apply(toNode(p.x, p.y));
        quad[i].uv = uv(p.x, p.y);
        quad[i].color = color;
    }
    r.drawQuad(tex, quad, BlendMode::Normal);
}

void Picture::draw(Renderer& r, const Transform& world, Rect dest, Color4B color) const {
    draw(r, world, Rect(0, 0, original_.width, original_.height), dest, color);
}

}  // namespace eng
