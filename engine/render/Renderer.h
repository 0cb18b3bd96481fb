// The drawing interface that the scene graph draws through. Backends live in
// engine/platform/sdl (window) and engine/platform/headless (offscreen surface).
// Coordinates handed to a Renderer are design units (origin bottom-left, y up);
// the backend maps them onto its output with the stretch-to-fill scale.
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace eng {

// A decoded picture owned by a backend. Obtain through TextureCache.
class Texture : public Ref {
public:
    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    const std::string& getPath() const { return path_; }
    void* getHandle() const { return handle_; }   // backend object (SDL_Texture*)

protected:
    friend class Renderer;
    Texture() = default;
    int width_ = 0, height_ = 0;
    std::string path_;
    void* handle_ = nullptr;
};

struct Vertex {
    Vec2 position;     // design units
    Vec2 uv;           // 0..1 of the texture
    Color4B color;     // premultiplied by nothing: straight alpha
};

enum class BlendMode { Normal, Additive };

class Renderer {
public:
    virtual ~Renderer() = default;

    // Decodes an image file (a full path) into a texture; nullptr on failure.
    virtual Texture* createTexture(const std::string& fullPath) = 0;
    // Renders a line (or, with wrapWidth > 0, a wrapped block) of UTF-8 text with a TTF
    // font file (full path) at sizePx; nullptr on failure.
    virtual Texture* createTextTexture(const std::string& text, const std::string& fontPath,
                                       int sizePx, Color4B color, int wrapWidth) = 0;
    virtual void beginFrame(Color4B clearColor) = 0;
    // Triangles; texture nullptr fills with the vertex colours.
    virtual void drawTriangles(Texture* texture, const Vertex* vertices, int vertexCount,
                               const int* indices, int indexCount, BlendMode blend) = 0;
    virtual void endFrame() = 0;

    // Convenience: a quad given as 4 corners (bottom-left, bottom-right, top-right, top-left).
    void drawQuad(Texture* texture, const Vertex corners[4], BlendMode blend);
    // A solid rectangle (design units) under a transform.
    void fillRect(const Transform& world, Rect rect, Color4B color);
};

}  // namespace eng
