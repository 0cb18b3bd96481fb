// A layout panel: a rectangle that groups widgets. Anchored at its bottom-left
// corner. It may fill itself with a colour and a stretched picture. It is not
// touch-enabled by default; a touch-enabled panel takes (and swallows) every touch
// inside its rectangle, which keeps them from the layers beneath a dialog.
//
//   auto* shade = eng::Panel::create();
//   shade->setContentSize({540, 960});
//   shade->setBackgroundColor({0, 0, 0, 160});
//   shade->setTouchEnabled(true);
#pragma once

#include <string>

#include "engine/ui/Picture.h"
#include "engine/ui/Widget.h"

namespace eng {

class Panel : public Widget {
public:
    static Panel* create();
    bool init() override;                                  // anchor (0, 0)

    void setBackgroundColor(Color4B color);                // alpha 0 (the default): no fill
    Color4B getBackgroundColor() const { return background_; }
    void setBackgroundImage(const std::string& name, PictureSource source = PictureSource::File);
    const Picture& getBackgroundImage() const { return image_; }

    const std::string& getPictureName() const override { return image_.getName(); }
    void draw(Renderer& r, const DrawState& self) override;
    const char* getKind() const override { return "Panel"; }

protected:
    Panel() = default;
    ~Panel() override;

private:
    Color4B background_{0, 0, 0, 0};
    Picture image_;
};

}  // namespace eng
