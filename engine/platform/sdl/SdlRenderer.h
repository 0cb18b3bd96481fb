// The one Renderer: SDL_Renderer, every textured or solid draw as SDL_RenderGeometry
// (rotation and per-vertex colour and alpha; the software renderer's rotated copies
// blend wrongly, its geometry path does not). The window draws through an
// accelerated renderer, the headless platform through a software renderer on an
// offscreen surface.
//
// Design units map onto the output with independent x and y scales (stretch to
// fill), y flipped. Consecutive draws with the same texture and blending are sent
// as one geometry call.
#pragma once

#include <SDL.h>

#include <map>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/render/Renderer.h"

typedef struct _TTF_Font TTF_Font;

namespace eng {

class SdlTexture;

class SdlRenderer : public Renderer {
public:
    // Draws through `renderer` (not owned; it must outlive this object). With
    // `ownTarget`, frames are drawn into a texture of the output's size, which
    // present() copies to the window and readFrame() reads at any time (the window's
    // own buffer is undefined after a present). `smooth`: linear texture filtering.
    SdlRenderer(SDL_Renderer* renderer, bool ownTarget, bool smooth);
    ~SdlRenderer() override;   // textures still alive lose their handle and draw nothing
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    Texture* createTexture(const std::string& fullPath) override;
    Texture* createTextTexture(const std::string& text, const std::string& fontPath, int sizePx,
                               Color4B color, int wrapWidth) override;
    void beginFrame(Color4B clearColor) override;
    void drawTriangles(Texture* texture, const Vertex* vertices, int vertexCount, const int* indices,
                       int indexCount, BlendMode blend) override;
    void endFrame() override;

    void present();                       // shows the frame (window renderers)
    // The last frame as a new RGBA32 surface (the caller frees it); nullptr and one
    // log line on failure.
    SDL_Surface* readFrame();
    SDL_Renderer* getSdlRenderer() const { return renderer_; }
    bool isSoftware() const { return software_; }

    // Design units to output pixels: x * sx, (designHeight - y) * sy.
    struct Mapping {
        float sx = 1, sy = 1, designHeight = 0;
    };
    const Mapping& getMapping() const { return mapping_; }   // of the current frame
    // Appends one draw (indexCount indices, or consecutive triangles if `indices` is
    // nullptr) in output pixels, as this renderer hands it to SDL_RenderGeometry; with
    // `software`, upright rectangles in the form the software renderer copies fast and
    // right (see the .cpp). The benchmark's floor draws the same geometry.
    static void appendGeometry(const Vertex* vertices, int vertexCount, const int* indices, int indexCount,
                               const Mapping& map, bool software, std::vector<SDL_Vertex>& outVertices,
                               std::vector<int>& outIndices);
    int getGeometryCallsLastFrame() const { return callsLastFrame_; }  // after batching

private:
    friend class SdlTexture;
    void flush();

    SDL_Renderer* renderer_;
    bool ownTarget_;
    bool smooth_;
    bool software_ = false;
    SDL_Texture* target_ = nullptr;
    bool ttfOpen_ = false;
    std::map<std::pair<std::string, int>, TTF_Font*> fonts_;   // nullptr: failed, logged
    std::unordered_set<SdlTexture*> live_;

    Mapping mapping_;   // of the current frame

    // the pending batch
    SDL_Texture* batchTexture_ = nullptr;
    BlendMode batchBlend_ = BlendMode::Normal;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    int calls_ = 0, callsLastFrame_ = 0;
    bool badIndicesLogged_ = false;
};

}  // namespace eng
