// The one Renderer: SDL_Renderer. The window draws through an accelerated renderer,
// the headless platform (and a window without a GPU) through SDL's software renderer;
// the headless one draws on an offscreen surface of its own.
//
// Design units map onto the output with independent x and y scales (stretch to
// fill), y flipped.
//
// Accelerated (the window, SDL's "opengl" renderer and the like): every draw is
// SDL_RenderGeometry (rotation, per-vertex colour and alpha); consecutive draws with
// the same texture and blending are sent as one call. None of what follows applies.
//
// Software. SDL's software renderer fills triangles at 20 to 30 ns a pixel, blends
// short runs of a run-length encoded picture at several ns a pixel and blends a fill
// or a tinted copy with its generic blitters; a plain copy of an opaque picture is a
// row copy (about 0.2 ns a pixel). So on it:
//  - a texture is kept in the layout of the output (the layout SDL's fast blitters
//    want), with alpha, or without for a picture that has no alpha channel;
//  - the frame's clear waits for its first draws and skips the rows that opaque
//    full-width copies at its start cover (its backdrops);
//  - an upright opaque picture at its size, not mirrored, at full opacity, and an
//    opaque fill, are SDL's copies and fills without blending, put on whole pixels;
//    so is any upright rectangle when there is no surface of our own (a window
//    without a GPU);
// and drawing on a surface of its own (headless: every test, every screenshot, CI),
// from the pixels each texture keeps (SoftRaster.h):
//  - a picture with alpha, upright at its size, is our blit: its spans of texels that
//    are not transparent (made once per picture, between frames) are blended four
//    pixels at a time and the opaque ones copied, the transparent ones skipped (the
//    run's front backdrop is 84.5 % transparent);
//  - an upright picture scaled or mirrored is our stretch, with SDL's nearest-texel
//    steps, put on whole pixels;
//  - a picture turned at any angle (the cat's skeleton, particles, a frame stored
//    turned in its sheet), scaled or not, is our affine rasteriser: each pixel whose
//    centre falls inside the quad takes the texel under that centre, kept inside the
//    quad's texels (a sheet's neighbour never bleeds in); about 2 to 4 ns a pixel;
//  - tints, fades and additive blending go with each of those (SDL's blend modes and
//    its colour and alpha modulation); a blended fill (the darkening behind a dialog)
//    is our fill;
//  - a stretch of draws from the frame's start that stays the same, byte for byte,
//    from one frame to the next (the frozen run under a dialog, with the darkening) is
//    drawn once: its picture is kept and put back in the frames that begin with the
//    same draws; the first draw that differs (a texture, a vertex, a colour, the
//    frame's size or clear colour) draws the frame whole again. It is kept only where
//    it covers two screens or more, worth more than putting a picture back;
//  - what is none of these (a quad that is no parallelogram, triangles of other
//    shapes) is SDL_RenderGeometry; an upright rectangle of it whose picture is turned
//    a quarter four triangles around its centre, since SDL takes an upright rectangle
//    for a copy and would show its picture the wrong way round.
// bench/bench_render.cpp measures each kind of picture, and the frames of a real run
// against a floor drawn with SDL alone (bench/floor).
//
// Pictures are decoded with libpng (PngFile.h) straight into those layouts: on two
// threads of the renderer's for the pictures asked for ahead (prefetch), which become
// textures between frames, one a frame (TextureCache::adoptOne).
#pragma once

#include <SDL.h>

#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/platform/sdl/DrawLog.h"
#include "engine/render/Renderer.h"

typedef struct _TTF_Font TTF_Font;

namespace eng {

class SdlTexture;
namespace soft {
struct Paint;
}

class SdlRenderer : public Renderer {
public:
    // Draws through `renderer` (not owned; it must outlive this object). With
    // `ownTarget`, frames are drawn into a texture of the output's size (ARGB8888),
    // which present() copies to the window and readFrame() reads at any time (the
    // window's own buffer is undefined after a present). `smooth`: linear texture
    // filtering. `output`: the surface a software renderer draws on, when it draws on
    // one (not owned; it must outlive this object).
    SdlRenderer(SDL_Renderer* renderer, bool ownTarget, bool smooth, SDL_Surface* output = nullptr);
    ~SdlRenderer() override;   // textures still alive lose their handle and draw nothing
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    Texture* createTexture(const std::string& fullPath) override;
    // Decoded (and put in the layout textures are kept in) on two threads of their own;
    // createTexture of one not decoded yet makes a texture of its size at once, which
    // gets its pixels at the start of the next frame drawn (waiting for them then).
    void prefetch(const std::vector<std::string>& fullPaths) override;
    bool isDecoded(const std::string& fullPath) const override;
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
    int getSdlCallsLastFrame() const { return callsLastFrame_; }   // geometry calls and copies
    // Drawing on a surface: a stretch of draws from the frame's start that stays the same
    // from frame to frame is drawn once and its picture put back (on by default).
    void setFrameReuse(bool on);
    int getReusedDrawsLastFrame() const { return reusedLastFrame_; }   // draws the kept picture stood for
    // The last frame's draws as drawTriangles took them (drawing on a surface with the
    // reuse on; else empty): what a frame capture writes down. Their textures are named
    // by number (DrawLog::texture); findTexture gives the one still alive, or nullptr.
    const DrawLog& getLastFrameDraws() const { return last_; }
    Texture* findTexture(std::uint64_t number) const;
    // A texture's pixels as a PNG file (a text, for a frame capture); false and `error`
    // when it has none kept or the file can't be written.
    bool savePicture(Texture* texture, const std::string& path, std::string* error) const;

    // Design units to output pixels: x * sx, (designHeight - y) * sy.
    struct Mapping {
        float sx = 1, sy = 1, designHeight = 0;
    };
    const Mapping& getMapping() const { return mapping_; }   // of the current frame


private:
    friend class SdlTexture;
    // How draws reach SDL and the output surface.
    //
    // A copy of a rectangle of a texture, or (no texture) a fill of the colour.
    struct Copy {
        SDL_Texture* texture = nullptr;
        SDL_Rect src{};                        // texels
        SDL_FRect dst{};                       // output pixels
        SDL_RendererFlip flip = SDL_FLIP_NONE;
        SDL_Color color{255, 255, 255, 255};   // modulates the texture
        SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
        // Set: drawn from the texture's own pixels straight onto the output surface
        // instead (SoftRaster.h): a blit at dst's top-left, of src at its size, or with
        // `quad` the parallelogram `corners` (output pixels, in order around it)
        // showing `texels` (texel coordinates), sampled inside `within`.
        SdlTexture* own = nullptr;
        bool quad = false;
        SDL_FPoint corners[4]{}, texels[4]{};
        SDL_Rect within{};
    };
    // What one draw becomes, in the draw's order: triangles (output pixels; indices
    // into the vertices given with them) and copies.
    class Sink {
    public:
        virtual ~Sink() = default;
        virtual void triangles(SDL_Texture* texture, SDL_BlendMode blend, const SDL_Vertex* vertices,
                               int vertexCount, const int* indices, int indexCount) = 0;
        virtual void copy(const Copy& copy) = 0;
    };
    // Turns draws (as drawTriangles takes them, checked) into SDL's terms for a
    // renderer; keeps its scratch buffers from draw to draw.
    class Router {
    public:
        void route(Texture* texture, const Vertex* vertices, int vertexCount, const int* indices, int indexCount,
                   BlendMode blend, const SdlRenderer& renderer, Sink& sink);

    private:
        bool asCopy(Texture* texture, const int pair[6], BlendMode blend, const SdlRenderer& renderer,
                    Copy* out) const;
        bool asQuad(Texture* texture, const int pair[6], BlendMode blend, const SdlRenderer& renderer,
                    Copy* out) const;
        void flushTriangles(SDL_Texture* texture, SDL_BlendMode blend, Sink& sink);
        std::vector<SDL_Vertex> vertices_;
        std::vector<int> indices_;
    };
    // Makes one copy or fill as this renderer does (the texture's modulation and
    // blending are set for it; a blit from pixels first lets SDL_Renderer draw what it
    // has queued).
    void issue(const Copy& copy);
    class Batcher;
    class Prefetcher;
    void route(Texture* texture, const Vertex* vertices, int vertexCount, const int* indices, int indexCount,
               BlendMode blend);
    // frame reuse
    bool reusing() const { return reuse_ && output_ != nullptr; }
    void drawLogged(std::size_t from, std::size_t to);   // this frame's draws [from, to), not drawn yet
    void keepPicture();                                  // of what is drawn so far, for the draws so far
    void putBackPicture();
    soft::Paint paintFor(SDL_Color color, SDL_BlendMode blend) const;   // for the surface's layout
    void flush();
    // Clears what the opaque copies at the frame's start left uncovered, unless `next`
    // (the coming copy) is one more of them.
    void settleClear(const Copy* next);
    // The surface (taken over) in the layout its texture is kept in (any thread).
    SDL_Surface* inLayout(SDL_Surface* surface) const;
    bool makeTexture(SDL_Surface* surface, const char* what, SDL_Texture** texture, bool* opaque, SDL_Surface** kept);
    Texture* textureFrom(SDL_Surface* surface, const std::string& path, const char* what);
    void resolve(SdlTexture* texture);

    SDL_Renderer* renderer_;
    bool ownTarget_;
    bool smooth_;
    bool software_ = false;
    SDL_Surface* output_;   // drawn on straight by the blits from pixels
    // The layouts textures are kept in (software renderer; unknown: SDL's choice).
    Uint32 alphaFormat_ = SDL_PIXELFORMAT_UNKNOWN, opaqueFormat_ = SDL_PIXELFORMAT_UNKNOWN;
    SDL_Texture* target_ = nullptr;
    bool ttfOpen_ = false;
    std::map<std::pair<std::string, int>, TTF_Font*> fonts_;   // nullptr: failed, logged
    std::map<std::string, std::vector<char>> fontFiles_;      // read once; the fonts read from them
    std::unordered_set<SdlTexture*> live_;
    std::unordered_set<SdlTexture*> pending_;   // made ahead of their pictures (prefetched)
    std::vector<SdlTexture*> cold_;   // kept pixels whose spans are not made yet, oldest first

    Mapping mapping_;   // of the current frame
    Router router_;
    std::unique_ptr<Prefetcher> prefetcher_;   // started by the first prefetch

    // the clear that waits for the frame's first draws
    bool clearPending_ = false;
    Color4B clearColor_;
    int outputW_ = 0, outputH_ = 0;
    std::vector<std::pair<int, int>> covered_;   // rows [top, bottom) covered by opaque copies

    // the pending batch of triangles
    SDL_Texture* batchTexture_ = nullptr;
    SDL_BlendMode batchBlend_ = SDL_BLENDMODE_BLEND;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    int calls_ = 0, callsLastFrame_ = 0;
    bool badIndicesLogged_ = false;

    // Frame reuse. The frame's key: what beyond the draws decides its pixels.
    struct FrameKey {
        Color4B clear;
        int w = 0, h = 0;
        Mapping mapping;
        bool operator==(const FrameKey& o) const {
            return clear.r == o.clear.r && clear.g == o.clear.g && clear.b == o.clear.b && clear.a == o.clear.a &&
                   w == o.w && h == o.h && mapping.sx == o.mapping.sx && mapping.sy == o.mapping.sy &&
                   mapping.designHeight == o.mapping.designHeight;
        }
    };
    bool reuse_ = true;
    DrawLog frame_, last_, kept_;          // this frame's draws, the last frame's, those the kept picture holds
    std::vector<Texture*> frameTextures_;  // this frame's, for draws put off
    FrameKey frameKey_, keptKey_;
    SDL_Surface* keptPicture_ = nullptr;
    bool keptValid_ = false;
    bool matching_ = false;     // this frame's draws so far are the kept picture's: put off
    std::size_t keepAt_ = 0;    // keep the picture after this many draws of this frame (0: don't)
    int reusedLastFrame_ = 0;
};

}  // namespace eng
