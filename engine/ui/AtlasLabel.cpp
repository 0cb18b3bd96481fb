/*
 * Draws a string by copying one cell of the map picture for each byte of the text. setProperty and
 * setString store their input and then call adaptSize, because the natural size depends on the
 * text and the cell size. draw works out the map's grid from the stored fields on each call, so no
 * layout is kept between frames.
 */
#include "engine/ui/AtlasLabel.h"

namespace eng {

AtlasLabel* AtlasLabel::create() {
    return initAndAutorelease(new AtlasLabel);
}

AtlasLabel* AtlasLabel::create(const std::string& text, const std::string& charMap, int itemWidth,
                               int itemHeight, char startChar, PictureSource source) {
    AtlasLabel* l = create();
    if (l) l->setProperty(text, charMap, itemWidth, itemHeight, startChar, source);
    return l;
}

AtlasLabel::~AtlasLabel() = default;

bool AtlasLabel::init() {
    if (!Widget::init()) return false;
    ignoreSize_ = true;
    return true;
}

void AtlasLabel::setProperty(const std::string& text, const std::string& charMap, int itemWidth,
                             int itemHeight, char startChar, PictureSource source) {
    charMap_.load(charMap, source);
    // Negative sizes become 0, which draw treats as nothing to draw, so its divisions never see a
    // zero.
    itemWidth_ = itemWidth > 0 ? itemWidth : 0;
    itemHeight_ = itemHeight > 0 ? itemHeight : 0;
    startChar_ = startChar;
    text_ = text;
    adaptSize();
}

void AtlasLabel::setString(const std::string& text) {
    text_ = text;
    adaptSize();
}

// Counts bytes, so a two-byte UTF-8 character takes up two cells.
Size AtlasLabel::getNaturalSize() const {
    return Size(static_cast<float>(text_.size()) * static_cast<float>(itemWidth_),
                text_.empty() ? 0.0f : static_cast<float>(itemHeight_));
}

void AtlasLabel::draw(Renderer& r, const DrawState& self) {
    if (itemWidth_ <= 0 || itemHeight_ <= 0 || !charMap_.isLoaded() || text_.empty()) return;
    const Size map = charMap_.getSize();
    // Integer division drops a partial cell at the edge: a map 225 wide with cells of 22 has 10
    // columns.
    const int columns = static_cast<int>(map.width) / itemWidth_;
    const int rows = static_cast<int>(map.height) / itemHeight_;
    if (columns <= 0 || rows <= 0) return;
    // Cells are laid out in design units the size of the content, so a label whose
    // size was set stretches its glyphs.
    const Size s = getContentSize();
    const float cellW = s.width / static_cast<float>(text_.size());
    const float cellH = s.height;
    const Color4B color = drawColor(self);
    for (std::size_t i = 0; i < text_.size(); ++i) {
        // Without the unsigned casts, bytes above 127 would turn negative where char is signed.
        const int index = static_cast<unsigned char>(text_[i]) - static_cast<unsigned char>(startChar_);
        if (index < 0 || index >= columns * rows) continue;
        // With 10 columns of 22 × 30 cells, index 12 is column 2, row 1, so src starts at (44,
        // 30).
        const Rect src(static_cast<float>(index % columns * itemWidth_),
                       static_cast<float>(index / columns * itemHeight_), static_cast<float>(itemWidth_),
                       static_cast<float>(itemHeight_));
        charMap_.draw(r, self.world, src, Rect(static_cast<float>(i) * cellW, 0, cellW, cellH), color);
    }
}

}  // namespace eng
