// A picture widget: an image file or a sprite-sheet frame. By default its content
// size follows the picture (also when a new one is loaded); with
// ignoreContentAdaptWithSize(false) it keeps its size and the picture stretches.
//
//   auto* teach = eng::ImageView::create("tom058.png");
//   teach->loadTexture("img_bigGift.png");          // size follows: the new picture's
//   auto* gem = eng::ImageView::create("dj4.png", eng::PictureSource::Frame);
#pragma once

#include <string>

#include "engine/ui/Picture.h"
#include "engine/ui/Widget.h"

namespace eng {

class ImageView : public Widget {
public:
    static ImageView* create();
    static ImageView* create(const std::string& name, PictureSource source = PictureSource::File);
    bool init() override;

    void loadTexture(const std::string& name, PictureSource source = PictureSource::File);
    const Picture& getPicture() const { return picture_; }

    const std::string& getPictureName() const override { return picture_.getName(); }
    void draw(Renderer& r, const DrawState& self) override;
    const char* getKind() const override { return "Image"; }

protected:
    ImageView() = default;
    ~ImageView() override;
    Size getNaturalSize() const override { return picture_.getSize(); }

private:
    Picture picture_;
};

}  // namespace eng
