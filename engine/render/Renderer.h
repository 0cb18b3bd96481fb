// The drawing interface that the scene graph draws through. The one backend is
// engine/platform/sdl/SdlRenderer (SDL_Renderer): the window draws through it, and
// the headless platform draws through it into an offscreen surface.
// Coordinates handed to a Renderer are design units (origin bottom-left, y up);
// the backend maps them onto its output with the stretch-to-fill scale (x and y
// scaled independently, y flipped).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace eng {

// A decoded picture owned by a backend. Obtain through TextureCache. A texture
// without a handle (sized from the file before any renderer existed, or left over
// from a renderer that is gone) keeps its size and draws nothing.
class Texture : public Ref {
public:
    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    const std::string& getPath() const { return path_; }
    void* getHandle() const { return handle_; }   // backend object (SDL_Texture*)
    // Every pixel is fully opaque (a picture without an alpha channel): drawn at full
    // opacity it covers what is under it, and a backend may copy it without blending.
    bool isOpaque() const { return opaque_; }

protected:
    friend class Renderer;
    friend class TextureCache;    // sizes pictures when no renderer is attached
    Texture() = default;
    int width_ = 0, height_ = 0;
    std::string path_;
    void* handle_ = nullptr;
    bool opaque_ = false;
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

    // Decodes an image file (a full path) into an autoreleased texture; nullptr (one
    // log line) on failure.
    virtual Texture* createTexture(const std::string& fullPath) = 0;
    // Image files (full paths) that createTexture will be asked for soon: a backend may
    // start decoding them in the background, in this order, so that createTexture only
    // makes the texture. Asking again for a file already asked for does nothing.
    virtual void prefetch(const std::vector<std::string>& fullPaths) { (void)fullPaths; }
    // False while a prefetched file is still being decoded in the background.
    virtual bool isDecoded(const std::string& fullPath) const {
        (void)fullPath;
        return true;
    }
    // Renders a line (or, with wrapWidth > 0, a block wrapped at wrapWidth pixels) of
    // UTF-8 text with a TTF font file (full path) at sizePx, as an autoreleased texture;
    // nullptr for empty text and on failure (one log line per font that fails).
    virtual Texture* createTextTexture(const std::string& text, const std::string& fontPath,
                                       int sizePx, Color4B color, int wrapWidth) = 0;
    // Starts a frame: clears the whole output.
    virtual void beginFrame(Color4B clearColor) = 0;
    // Triangles, in design units; texture nullptr fills with the vertex colours. Without
    // indices (nullptr or 0) every three vertices make a triangle. Draws may be batched:
    // their order on screen is always the order of the calls.
    virtual void drawTriangles(Texture* texture, const Vertex* vertices, int vertexCount,
                               const int* indices, int indexCount, BlendMode blend) = 0;
    // Ends the frame: everything drawn is in the output (window: shown by the platform).
    virtual void endFrame() = 0;

    // Convenience: a quad given as 4 corners (bottom-left, bottom-right, top-right, top-left).
    void drawQuad(Texture* texture, const Vertex corners[4], BlendMode blend);
    // A solid rectangle (design units) under a transform.
    void fillRect(const Transform& world, Rect rect, Color4B color);
};

}  // namespace eng
