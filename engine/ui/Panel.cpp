/*
 * Paints the colour fill first and the picture over it, both stretched to the content size and
 * tinted by drawColor().
 */
#include "engine/ui/Panel.h"

namespace eng {

Panel* Panel::create() {
    return initAndAutorelease(new Panel);
}

Panel::~Panel() = default;

bool Panel::init() {
    if (!Widget::init()) return false;
    setAnchorPoint({0, 0});
    return true;
}

void Panel::setBackgroundColor(Color4B color) {
    background_ = color;
}

void Panel::setBackgroundImage(const std::string& name, PictureSource source) {
    image_.load(name, source);
}

void Panel::draw(Renderer& r, const DrawState& self) {
    const Size s = getContentSize();
    const Rect area(0, 0, s.width, s.height);
    if (background_.a > 0) {
        const Color4B tint = drawColor(self);
        // Products are computed as int, then scaled back: alpha 160 under a tint alpha of 128
        // gives 160 * 128 / 255 = 80.
        const Color4B fill{static_cast<std::uint8_t>(background_.r * tint.r / 255),
                           static_cast<std::uint8_t>(background_.g * tint.g / 255),
                           static_cast<std::uint8_t>(background_.b * tint.b / 255),
                           static_cast<std::uint8_t>(background_.a * tint.a / 255)};
        r.fillRect(self.world, area, fill);
    }
    // Needs no check for an image: Picture::draw() returns early without a texture.
    image_.draw(r, self.world, area, drawColor(self));
}

}  // namespace eng
