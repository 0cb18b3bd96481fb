// A picture node: a texture (or a rectangle of it, or a sheet frame) drawn centred
// on the node's anchor point. Content size = the picture's (original) size.
#pragma once

#include <string>

#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

namespace eng {

class SpriteFrame;

class Sprite : public Node {
public:
    static Sprite* create();                                   // empty
    static Sprite* create(const std::string& imageFile);       // a picture file by bare name
    static Sprite* create(const std::string& imageFile, Rect rectPixels);
    static Sprite* createWithSpriteFrameName(const std::string& frameName);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);

    bool initWithFile(const std::string& imageFile);
    bool initWithSpriteFrame(SpriteFrame* frame);
    void setTexture(const std::string& imageFile);             // whole picture
    void setTextureRect(Rect rectPixels);
    void setSpriteFrame(SpriteFrame* frame) override;
    void setSpriteFrame(const std::string& frameName);
    Texture* getTexture() const;
    const std::string& getPictureName() const { return pictureName_; }  // for scene dumps
    void setFlippedX(bool f) { flippedX_ = f; }
    void setBlendMode(BlendMode b) { blend_ = b; }

    void draw(Renderer& r, const DrawState& self) override;
    const char* getKind() const override { return "Sprite"; }

protected:
    Sprite() = default;
    ~Sprite() override;

    RefPtr<Texture> texture_;
    RefPtr<SpriteFrame> frame_;
    Rect rect_;                   // texture pixels
    bool rotated_ = false;
    Vec2 frameOffset_;
    bool flippedX_ = false;
    BlendMode blend_ = BlendMode::Normal;
    std::string pictureName_;
};

}  // namespace eng
