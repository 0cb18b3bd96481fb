/*
 * Shows part of a picture by cutting source and destination to the same fraction of their widths,
 * so the visible part keeps its scale as percent_ changes.
 */
#include "engine/ui/LoadingBar.h"

#include <cmath>

namespace eng {

LoadingBar* LoadingBar::create() {
    return initAndAutorelease(new LoadingBar);
}

LoadingBar* LoadingBar::create(const std::string& name, float percent, PictureSource source) {
    LoadingBar* b = create();
    if (!b) return nullptr;
    b->loadTexture(name, source);
    b->setPercent(percent);
    return b;
}

LoadingBar::~LoadingBar() = default;

bool LoadingBar::init() {
    if (!Widget::init()) return false;
    ignoreSize_ = true;
    return true;
}

void LoadingBar::loadTexture(const std::string& name, PictureSource source) {
    picture_.load(name, source);
    adaptSize();
}

void LoadingBar::setPercent(float percent) {
    // NaN fails both comparisons below and would be stored as it is.
    if (std::isnan(percent)) percent = 0;
    percent_ = percent < 0 ? 0 : percent > 100 ? 100 : percent;
}

void LoadingBar::draw(Renderer& r, const DrawState& self) {
    const float f = percent_ / 100.0f;
    if (f <= 0) return;
    const Size s = getContentSize();
    const Size pic = picture_.getSize();
    const float srcW = pic.width * f, destW = s.width * f;
    const bool left = direction_ == Direction::Left;
    // At 25 percent, with a picture 200 wide and a bar 100 wide, Left maps 0..50 to 0..25 and
    // Right maps 150..200 to 75..100.
    const Rect src(left ? 0 : pic.width - srcW, 0, srcW, pic.height);
    const Rect dest(left ? 0 : s.width - destW, 0, destW, s.height);
    picture_.draw(r, self.world, src, dest, drawColor(self));
}

}  // namespace eng
