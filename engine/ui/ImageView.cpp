/*
 * Draws a picture stretched over the content size and tinted by drawColor(). loadTexture() calls
 * adaptSize() only after the load, because getNaturalSize() reports the size of the picture now
 * held.
 */
#include "engine/ui/ImageView.h"

namespace eng {

ImageView* ImageView::create() {
    return initAndAutorelease(new ImageView);
}

ImageView* ImageView::create(const std::string& name, PictureSource source) {
    ImageView* v = create();
    if (v) v->loadTexture(name, source);
    return v;
}

ImageView::~ImageView() = default;

bool ImageView::init() {
    if (!Widget::init()) return false;
    ignoreSize_ = true;
    return true;
}

void ImageView::loadTexture(const std::string& name, PictureSource source) {
    picture_.load(name, source);
    adaptSize();
}

void ImageView::draw(Renderer& r, const DrawState& self) {
    const Size s = getContentSize();
    picture_.draw(r, self.world, Rect(0, 0, s.width, s.height), drawColor(self));
}

}  // namespace eng
