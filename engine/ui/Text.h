// A line (or a wrapped block) of text drawn with a TrueType font. The font is an asset,
// looked up as every asset is (the packaged tree holds "DejaVuSans.ttf" and
// "DejaVuSans-Bold.ttf" at its root). The content size follows the text; with
// a wrap width the block is that wide and the lines are placed by the alignment.
// The text is rendered when a renderer is attached (without one its size is 0).
//
//   auto* tip = eng::Text::create("Two of each prop!", "DejaVuSans-Bold.ttf", 28);
//   tip->setTextColor({255, 220, 0});
#pragma once

#include <string>

#include "engine/render/Renderer.h"
#include "engine/ui/Widget.h"

namespace eng {

enum class TextAlign { Left, Center, Right };

class Text : public Widget {
public:
    static Text* create(const std::string& text = "", const std::string& fontName = "DejaVuSans.ttf",
                        float fontSize = 24);
    bool init() override;

    void setString(const std::string& text);
    const std::string& getString() const override { return text_; }
    void setFontName(const std::string& fontName);
    const std::string& getFontName() const { return fontName_; }
    void setFontSize(float size);
    float getFontSize() const { return fontSize_; }
    void setTextColor(Color3B color);            // tints the glyphs; white by default
    Color3B getTextColor() const { return textColor_; }
    void setTextAreaWidth(float width);          // wrap width; 0: one line
    float getTextAreaWidth() const { return wrapWidth_; }
    void setAlignment(TextAlign align);          // within the wrap width
    TextAlign getAlignment() const { return align_; }

    // Full path of a font asset (FileUtils::fullPathFor); "" if there is none.
    static std::string findFont(const std::string& fontName);

    void draw(Renderer& r, const DrawState& self) override;
    const char* getKind() const override { return "Text"; }

protected:
    Text() = default;
    ~Text() override;
    Size getNaturalSize() const override;

private:
    void invalidate();                // the text, font or size changed
    void render(Renderer& r);         // makes the texture if it is out of date

    std::string text_;
    std::string fontName_ = "DejaVuSans.ttf";
    float fontSize_ = 24;
    Color3B textColor_;
    float wrapWidth_ = 0;
    TextAlign align_ = TextAlign::Left;
    RefPtr<Texture> texture_;         // rendered white, tinted when drawn
    bool dirty_ = true;
};

}  // namespace eng
