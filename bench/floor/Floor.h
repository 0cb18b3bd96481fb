// The drawing benchmark's floor: frames captured from a real run (purrdash
// --capture-frames; the format is in desktop/FrameCapture.h) drawn straight on SDL's
// software renderer into a surface of their size, as one would draw them by hand with
// SDL alone: no engine, no scene, nothing of the game's renderer.
//
// How it draws, knowing SDL's software renderer:
//  - pictures are loaded with SDL_image and made textures in the layout its blitters
//    copy fastest (ARGB8888, or RGB888 for a picture without alpha);
//  - an upright picture is SDL_RenderCopy (SDL_RenderCopyF when scaled; with a mirror,
//    SDL_RenderCopyExF at angle 0), an opaque one without blending;
//  - a turned picture is two triangles of SDL_RenderGeometry (its rotated copies blend
//    wrongly), and consecutive turned pictures of one texture and blend are one call;
//  - a rectangle of colour is SDL_RenderFillRect;
//  - the frame is cleared only where the opaque pictures it starts with leave rows
//    uncovered (none, when its backdrop covers the screen).
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

namespace floorbench {

struct Item {
    enum Kind { Quad, Fill, Tris } kind = Quad;
    int texture = 0;   // index into Capture::textures, -1: none
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    SDL_Rect src{};
    SDL_FRect dst{};   // before turning
    double angle = 0;
    bool mirrored = false;
    SDL_Color color{255, 255, 255, 255};
    std::vector<SDL_Vertex> vertices;   // Tris
};

struct Frame {
    unsigned long number = 0;
    double drawUs = 0;     // the engine's drawing of it in the run
    std::string set;       // "median" or "top"
    SDL_Color clear{0, 0, 0, 255};
    std::vector<Item> items;
};

struct Capture {
    int width = 0, height = 0;
    std::vector<std::string> textures;   // files, in the order of the ids
    std::vector<Frame> frames;
};

// Reads a capture; `assets` is the folder its "asset" pictures are in. False and
// `error` (file and line) when it can't be read.
bool load(const std::string& path, const std::string& assets, Capture* out, std::string* error);

// Draws captured frames on its own software renderer and surface.
class Floor {
public:
    explicit Floor(const Capture& capture);
    ~Floor();
    Floor(const Floor&) = delete;
    Floor& operator=(const Floor&) = delete;
    bool ok() const { return renderer_ != nullptr; }
    const std::string& error() const { return error_; }
    void draw(const Frame& frame);        // the whole frame, in the surface when it returns
    SDL_Surface* surface() const { return surface_; }

private:
    void flushTriangles();
    const Capture& capture_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::vector<SDL_Texture*> textures_;
    std::vector<bool> opaque_;
    std::string error_;
    // the pending batch of turned pictures
    SDL_Texture* batchTexture_ = nullptr;
    SDL_BlendMode batchBlend_ = SDL_BLENDMODE_BLEND;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
};

}  // namespace floorbench
