// A label drawn from a character map: one picture holding the glyphs in cells of
// itemWidth × itemHeight pixels, in character order from startChar, left to right
// and then row by row. The content size is (characters × itemWidth, itemHeight); a
// character outside the map leaves its cell empty.
//
//   auto* coins = eng::AtlasLabel::create("0", "num_coin.png", 22, 30, '0');
//   coins->setString("1250");
#pragma once

#include <string>

#include "engine/ui/Picture.h"
#include "engine/ui/Widget.h"

namespace eng {

class AtlasLabel : public Widget {
public:
    static AtlasLabel* create();
    static AtlasLabel* create(const std::string& text, const std::string& charMap, int itemWidth,
                              int itemHeight, char startChar,
                              PictureSource source = PictureSource::File);
    bool init() override;

    void setProperty(const std::string& text, const std::string& charMap, int itemWidth,
                     int itemHeight, char startChar, PictureSource source = PictureSource::File);
    void setString(const std::string& text);
    const std::string& getString() const override { return text_; }
    int getItemWidth() const { return itemWidth_; }
    int getItemHeight() const { return itemHeight_; }
    char getStartChar() const { return startChar_; }

    const std::string& getPictureName() const override { return charMap_.getName(); }
    void draw(Renderer& r, const DrawState& self) override;
    const char* getKind() const override { return "AtlasLabel"; }

protected:
    AtlasLabel() = default;
    ~AtlasLabel() override;
    Size getNaturalSize() const override;

private:
    std::string text_;
    Picture charMap_;
    int itemWidth_ = 0, itemHeight_ = 0;
    char startChar_ = '0';
};

}  // namespace eng
