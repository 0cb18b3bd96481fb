/*
 * Draws one picture as a textured quad, taken from an image file or from a sheet frame. The
 * factories centre the anchor and call the init methods, which hand over to setTexture or
 * setSpriteFrame. Those setters and setTextureRect keep the rectangle, rotation and frame offset
 * in step with the node's content size, and draw turns them into corners and texture coordinates.
 * A picture or frame that can't be found still yields a sprite, which draws nothing.
 */
#include "engine/render/Sprite.h"

#include <unordered_set>

#include "engine/base/Log.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/TextureCache.h"

namespace eng {

namespace {

// create(): Node's init, then what the factory sets up; nullptr if init fails.
template <class Init>
Sprite* made(Sprite* s, Init init) {
    s = initAndAutorelease(s);
    if (s) init(s);
    return s;
}

// A frame name that the cache doesn't have: logged once per name, however often it is asked for.
SpriteFrame* frameByName(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::getInstance().getSpriteFrameByName(name);
    if (!frame) {
        static std::unordered_set<std::string> logged;
        // The set outlives SpriteFrameCache::clear, so a name stays silent after its first miss
        // even if sheets are dropped and loaded again.
        if (logged.insert(name).second)
            ENG_LOGW("Sprite", "sprite frame '%s' not in the sprite-frame cache: drawn as nothing",
                     name.c_str());
    }
    return frame;
}

}  // namespace

Sprite::~Sprite() = default;

Sprite* Sprite::create() {
    return made(new Sprite, [](Sprite* s) { s->setAnchorPoint(Vec2(0.5f, 0.5f)); });
}

Sprite* Sprite::create(const std::string& imageFile) {
    return made(new Sprite, [&](Sprite* s) {
        s->setAnchorPoint(Vec2(0.5f, 0.5f));
        s->initWithFile(imageFile);
    });
}

Sprite* Sprite::create(const std::string& imageFile, Rect rectPixels) {
    return made(new Sprite, [&](Sprite* s) {
        s->setAnchorPoint(Vec2(0.5f, 0.5f));
        s->initWithFile(imageFile);
        // Has to follow initWithFile, which sets rect_ and the content size to the whole picture.
        s->setTextureRect(rectPixels);
    });
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& frameName) {
    return made(new Sprite, [&](Sprite* s) {
        s->setAnchorPoint(Vec2(0.5f, 0.5f));
        // Set ahead of the init: with no frame, initWithSpriteFrame returns early, and
        // getPictureName still tells which name was asked for.
        s->pictureName_ = frameName;
        s->initWithSpriteFrame(frameByName(frameName));
    });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    return made(new Sprite, [&](Sprite* s) {
        s->setAnchorPoint(Vec2(0.5f, 0.5f));
        s->initWithSpriteFrame(frame);
    });
}

bool Sprite::initWithFile(const std::string& imageFile) {
    setTexture(imageFile);
    return texture_ != nullptr;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return false;
    setSpriteFrame(frame);
    return true;
}

void Sprite::setTexture(const std::string& imageFile) {
    // Frame state has to go: a rotated_ left over from a sheet frame would turn the texture
    // coordinates of the new picture.
    frame_.reset();
    rotated_ = false;
    frameOffset_ = Vec2();
    pictureName_ = imageFile;
    texture_ = TextureCache::getInstance().addImage(imageFile);
    const Size size = texture_ ? Size(float(texture_->getWidth()), float(texture_->getHeight())) : Size();
    rect_ = Rect(0, 0, size.width, size.height);
    setContentSize(size);
}

void Sprite::setTextureRect(Rect rectPixels) {
    // texture_ and pictureName_ stay; the rectangle is read as upright pixels of the whole
    // texture, even if a sheet frame was showing.
    frame_.reset();
    rotated_ = false;
    frameOffset_ = Vec2();
    rect_ = rectPixels;
    setContentSize(rectPixels.size);
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    frame_ = frame;
    texture_ = frame->getTexture();
    rect_ = frame->getRect();
    rotated_ = frame->isRotated();
    frameOffset_ = frame->getOffset();
    if (!frame->getName().empty()) pictureName_ = frame->getName();
    // The untrimmed size, so that animation frames trimmed differently keep the same anchor point
    // and layout.
    setContentSize(frame->getOriginalSize());
}

void Sprite::setSpriteFrame(const std::string& frameName) {
    if (SpriteFrame* frame = frameByName(frameName)) setSpriteFrame(frame);
}

Texture* Sprite::getTexture() const {
    return texture_.get();
}

void Sprite::draw(Renderer& r, const DrawState& self) {
    Texture* tex = texture_.get();
    if (!tex || !tex->getHandle() || rect_.size.width <= 0 || rect_.size.height <= 0) return;
    if (self.opacity <= 0) return;

    // The (trimmed) rectangle in node space: centred in the original size, moved by
    // the frame's offset.
    const Size content = getContentSize();
    const float w = rect_.size.width, h = rect_.size.height;
    // With content 100 x 80, a 60 x 40 rectangle and offset (5, -10), x runs from 25 to 85 and y
    // from 10 to 50.
    float x0 = (content.width - w) * 0.5f + frameOffset_.x;
    float y0 = (content.height - h) * 0.5f + frameOffset_.y;
    float x1 = x0 + w, y1 = y0 + h;
    // Mirrors about the middle of the content, trim included: 25 to 85 in a width of 100 becomes
    // 75 to 15. The texture coordinates stay as they are.
    if (flippedX_) {
        x0 = content.width - x0;
        x1 = content.width - x1;
    }

    // Texture coordinates of the corners (bottom-left, bottom-right, top-right,
    // top-left of the upright picture); texture pixels have a top-left origin. A
    // rotated frame is stored turned 90° clockwise in an h × w area: the upright
    // picture's left edge runs along the area's top.
    const float iw = 1.0f / float(tex->getWidth()), ih = 1.0f / float(tex->getHeight());
    const float tx = rect_.origin.x, ty = rect_.origin.y;
    Vec2 uv[4];
    // A 30 x 50 frame at (10, 20) fills 50 x 30 pixels when rotated: bottom-left is read at (10,
    // 20), bottom-right at (10, 50), top-right at (60, 50) and top-left at (60, 20).
    if (rotated_) {
        uv[0] = {tx * iw, ty * ih};
        uv[1] = {tx * iw, (ty + w) * ih};
        uv[2] = {(tx + h) * iw, (ty + w) * ih};
        uv[3] = {(tx + h) * iw, ty * ih};
    } else {
        uv[0] = {tx * iw, (ty + h) * ih};
        uv[1] = {(tx + w) * iw, (ty + h) * ih};
        uv[2] = {(tx + w) * iw, ty * ih};
        uv[3] = {tx * iw, ty * ih};
    }

    // Adding 0.5 rounds to the nearest step: opacity 0.5 gives 128.
    const Color4B color{self.color.r, self.color.g, self.color.b,
                        static_cast<std::uint8_t>(self.opacity >= 1 ? 255 : self.opacity * 255.0f + 0.5f)};
    const Transform& m = self.world;
    const Vertex corners[4] = {
        {m.apply({x0, y0}), uv[0], color},
        {m.apply({x1, y0}), uv[1], color},
        {m.apply({x1, y1}), uv[2], color},
        {m.apply({x0, y1}), uv[3], color},
    };
    r.drawQuad(tex, corners, blend_);
}

}  // namespace eng
