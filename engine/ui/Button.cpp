/*
 * Draws a button as one of three pictures, stretched to the content size, with an optional caption
 * on top. shown() alone picks the picture, and both draw and getPictureName ask it, so the
 * reported name matches what is drawn. title() makes the caption when a setter first needs it; as
 * it is no child, draw has to place and visit it.
 */
#include "engine/ui/Button.h"

namespace eng {

Button* Button::create() {
    return initAndAutorelease(new Button);
}

Button* Button::create(const std::string& normal, const std::string& pressed,
                       const std::string& disabled, PictureSource source) {
    Button* b = create();
    if (!b) return nullptr;
    b->loadTextureNormal(normal, source);
    // A skipped load leaves the name empty, which shown() reads as "use the normal picture".
    if (!pressed.empty()) b->loadTexturePressed(pressed, source);
    if (!disabled.empty()) b->loadTextureDisabled(disabled, source);
    return b;
}

Button::~Button() = default;

bool Button::init() {
    if (!Widget::init()) return false;
    ignoreSize_ = true;
    setTouchEnabled(true);
    return true;
}

void Button::loadTextureNormal(const std::string& name, PictureSource source) {
    normal_.load(name, source);
    // Only the normal picture feeds getNaturalSize, so the other two loaders leave the size alone.
    adaptSize();
}

void Button::loadTexturePressed(const std::string& name, PictureSource source) {
    pressed_.load(name, source);
}

void Button::loadTextureDisabled(const std::string& name, PictureSource source) {
    disabled_.load(name, source);
}

const Picture& Button::shown() const {
    // Tested before the highlight, so a disabled button never shows its pressed picture.
    if (!isEnabled() || !isBright()) return disabled_.getName().empty() ? normal_ : disabled_;
    if (isHighlighted()) return pressed_.getName().empty() ? normal_ : pressed_;
    return normal_;
}

const std::string& Button::getPictureName() const {
    return shown().getName();
}

Text* Button::title() {
    if (!title_) {
        title_.reset(Text::create());
        if (title_) title_->setAnchorPoint({0.5f, 0.5f});
    }
    return title_.get();
}

void Button::setTitleText(const std::string& text) {
    // Clearing an existing caption keeps its Text, with font size and colour, for the next string.
    if (text.empty() && !title_) return;
    if (Text* t = title()) t->setString(text);
}

const std::string& Button::getTitleText() const {
    static const std::string none;
    return title_ ? title_->getString() : none;
}

void Button::setTitleFontSize(float size) {
    if (Text* t = title()) t->setFontSize(size);
}

void Button::setTitleColor(Color3B color) {
    if (Text* t = title()) t->setTextColor(color);
}

void Button::draw(Renderer& r, const DrawState& self) {
    const Size s = getContentSize();
    shown().draw(r, self.world, Rect(0, 0, s.width, s.height), drawColor(self));
    if (title_ && !title_->getString().empty()) {
        // Set on each draw because the content size can change: 200 × 80 puts the caption at (100,
        // 40).
        title_->setPosition(s.width / 2, s.height / 2);
        title_->visit(r, self);
    }
}

}  // namespace eng
