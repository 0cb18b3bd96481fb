// A picture that a widget shows: a whole image file or a sprite-sheet frame, with
// what it takes to draw all of it or a part of it (trimmed and rotated frames too).
// Not a node: widgets hold one per picture state and draw it in their own space.
#pragma once

#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrame.h"

namespace eng {

// Where a picture name is looked up.
enum class PictureSource {
    File,    // an image file by bare name, through the search paths
    Frame,   // a frame of a loaded sprite sheet (SpriteFrameCache)
};

class Picture {
public:
    // Loads by name; false (and sized 0) if it is missing: TextureCache logs a missing
    // file, a missing frame logs one line here. An empty name clears the picture.
    bool load(const std::string& name, PictureSource source);
    void clear();

    const std::string& getName() const { return name_; }   // as asked for, also if missing
    PictureSource getSource() const { return source_; }
    bool isLoaded() const { return texture_ || frame_; }
    Size getSize() const { return original_; }              // untrimmed size; 0 if missing

    // Draws the part `src` of the picture (pixels of the untrimmed picture, origin
    // top-left) onto `dest` (node space, origin bottom-left) under `world`.
    void draw(Renderer& r, const Transform& world, Rect src, Rect dest, Color4B color) const;
    // The whole picture stretched onto `dest`.
    void draw(Renderer& r, const Transform& world, Rect dest, Color4B color) const;

private:
    Texture* texture() const;
    Vec2 texturePixel(Vec2 picturePixel) const;   // untrimmed picture pixel -> texture pixel

    std::string name_;
    PictureSource source_ = PictureSource::File;
    RefPtr<Texture> texture_;      // file pictures
    RefPtr<SpriteFrame> frame_;    // frame pictures (the texture is the frame's)
    Rect rect_;                    // upright picture rectangle in the texture (pixels, top-left)
    bool rotated_ = false;         // stored turned 90° clockwise
    Rect trim_;                    // where rect_ sits in the untrimmed picture (pixels, top-left)
    Size original_;
};

}  // namespace eng
