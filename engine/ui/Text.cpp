#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/files/FileUtils.h"
#include "engine/scene/Director.h"

namespace eng {

Text* Text::create(const std::string& text, const std::string& fontName, float fontSize) {
    Text* t = initAndAutorelease(new Text);
    if (!t) return nullptr;
    t->fontName_ = fontName;
    t->fontSize_ = fontSize;
    t->setString(text);
    return t;
}

Text::~Text() = default;

bool Text::init() {
    if (!Widget::init()) return false;
    ignoreSize_ = true;
    return true;
}

std::string Text::findFont(const std::string& fontName) {
    // A font is an asset like any other: the game's fonts are packaged with it (a phone
    // has no font folder to fall back on, and the desktop plays what the phone plays).
    if (fontName.empty()) return "";
    return FileUtils::getInstance().fullPathFor(fontName);
}

void Text::setString(const std::string& text) {
    if (text == text_ && !dirty_) return;
    text_ = text;
    invalidate();
}

void Text::setFontName(const std::string& fontName) {
    fontName_ = fontName;
    invalidate();
}

void Text::setFontSize(float size) {
    fontSize_ = size;
    invalidate();
}

void Text::setTextColor(Color3B color) {
    textColor_ = color;   // a tint when drawing: nothing to render again
}

void Text::setTextAreaWidth(float width) {
    wrapWidth_ = width > 0 ? width : 0;
    invalidate();
}

void Text::setAlignment(TextAlign align) {
    align_ = align;
}

void Text::invalidate() {
    dirty_ = true;
    texture_.reset();
    // With a renderer at hand the size is right at once; otherwise on the first draw.
    if (Renderer* r = Director::getInstance().getRenderer()) render(*r);
    adaptSize();
}

void Text::render(Renderer& r) {
    if (!dirty_) return;
    dirty_ = false;
    texture_.reset();
    if (text_.empty()) return;
    const std::string font = findFont(fontName_);
    if (font.empty()) {
        if (FileUtils::getInstance().firstReport("font " + fontName_ + " missing")) {
            ENG_LOGW("ui", "font \"%s\" not found among the assets; its text is not shown", fontName_.c_str());
        }
        return;
    }
    // Clamped before the conversion: a size or a width far beyond any screen (1e30 in a
    // layout) must not overflow an int.
    const int sizePx = static_cast<int>(std::lround(fontSize_ >= 1 ? std::min(fontSize_, 4096.0f) : 1.0f));
    const int wrapPx = static_cast<int>(std::min(wrapWidth_, 65536.0f));
    Texture* t = r.createTextTexture(text_, font, sizePx, Color4B{}, wrapPx);
    if (!t) return;
    texture_.reset(t);   // an autoreleased texture: this share keeps it
}

Size Text::getNaturalSize() const {
    const float h = texture_ ? static_cast<float>(texture_->getHeight()) : 0;
    if (wrapWidth_ > 0) return Size(wrapWidth_, h);
    return texture_ ? Size(static_cast<float>(texture_->getWidth()), h) : Size();
}

void Text::draw(Renderer& r, const DrawState& self) {
    if (dirty_) {
        render(r);
        adaptSize();
    }
    if (!texture_) return;
    const Size s = getContentSize();
    const float tw = static_cast<float>(texture_->getWidth());
    const float th = static_cast<float>(texture_->getHeight());
    float x = 0;
    if (align_ == TextAlign::Center) x = (s.width - tw) / 2;
    if (align_ == TextAlign::Right) x = s.width - tw;
    const float y = (s.height - th) / 2;
    Color4B c = drawColor(self);
    c.r = static_cast<std::uint8_t>(c.r * textColor_.r / 255);
    c.g = static_cast<std::uint8_t>(c.g * textColor_.g / 255);
    c.b = static_cast<std::uint8_t>(c.b * textColor_.b / 255);
    const Vec2 corners[4] = {{x, y}, {x + tw, y}, {x + tw, y + th}, {x, y + th}};
    const Vec2 uvs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    Vertex quad[4];
    for (int i = 0; i < 4; ++i) {
        quad[i].position = self.world.apply(corners[i]);
        quad[i].uv = uvs[i];
        quad[i].color = c;
    }
    r.drawQuad(texture_.get(), quad, BlendMode::Normal);
}

}  // namespace eng
