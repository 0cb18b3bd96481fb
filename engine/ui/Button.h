// A push button: normal, pressed and disabled pictures and an optional text caption.
// It is touch-enabled from the start. It shows its pressed picture while held over
// it, and its disabled picture when disabled or not bright (a state without a
// picture of its own shows the normal one). Its content size follows the normal
// picture until a size is set (ignoreContentAdaptWithSize(false)); the pictures
// stretch to the content size.
//
//   auto* music = eng::Button::create("xon.png");
//   music->addClickEventListener([](eng::Node* b) {
//       static_cast<eng::Button*>(b)->loadTextureNormal("xoff.png");
//   });
#pragma once

#include <string>

#include "engine/ui/Picture.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"

namespace eng {

class Button : public Widget {
public:
    static Button* create();
    static Button* create(const std::string& normal, const std::string& pressed = "",
                          const std::string& disabled = "", PictureSource source = PictureSource::File);
    bool init() override;

    void loadTextureNormal(const std::string& name, PictureSource source = PictureSource::File);
    void loadTexturePressed(const std::string& name, PictureSource source = PictureSource::File);
    void loadTextureDisabled(const std::string& name, PictureSource source = PictureSource::File);
    const Picture& getNormalPicture() const { return normal_; }

    void setTitleText(const std::string& text);   // "" removes the caption
    const std::string& getTitleText() const;
    void setTitleFontSize(float size);             // 24 by default
    void setTitleColor(Color3B color);             // white by default
    Text* getTitle() const { return title_.get(); }   // the caption; nullptr without one

    const std::string& getPictureName() const override;   // the picture of the current state
    const std::string& getString() const override { return getTitleText(); }
    void draw(Renderer& r, const DrawState& self) override;
    const char* getKind() const override { return "Button"; }

protected:
    Button() = default;
    ~Button() override;
    Size getNaturalSize() const override { return normal_.getSize(); }

private:
    const Picture& shown() const;
    Text* title();

    Picture normal_, pressed_, disabled_;
    RefPtr<Text> title_;   // drawn centred on the button; not a child (scene dumps show the button only)
};

}  // namespace eng
