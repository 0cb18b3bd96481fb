// A progress bar: its picture shown from one side up to a percentage (0..100,
// clamped). Its content size follows the picture unless a size is set; the picture
// stretches to the content size.
//
//   auto* bar = eng::LoadingBar::create("loading_bar.png", 0);
//   bar->setPercent(elapsed / 4.0f * 100);
#pragma once

#include <string>

#include "engine/ui/Picture.h"
#include "engine/ui/Widget.h"

namespace eng {

class LoadingBar : public Widget {
public:
    enum class Direction { Left, Right };   // the side the bar fills from

    static LoadingBar* create();
    static LoadingBar* create(const std::string& name, float percent = 100,
                              PictureSource source = PictureSource::File);
    bool init() override;

    void loadTexture(const std::string& name, PictureSource source = PictureSource::File);
    void setPercent(float percent);         // clamped to 0..100
    float getPercent() const { return percent_; }
    void setDirection(Direction d) { direction_ = d; }
    Direction getDirection() const { return direction_; }

    const std::string& getPictureName() const override { return picture_.getName(); }
    void draw(Renderer& r, const DrawState& self) override;
    const char* getKind() const override { return "LoadingBar"; }

protected:
    LoadingBar() = default;
    ~LoadingBar() override;
    Size getNaturalSize() const override { return picture_.getSize(); }

private:
    Picture picture_;
    float percent_ = 100;
    Direction direction_ = Direction::Left;
};

}  // namespace eng
