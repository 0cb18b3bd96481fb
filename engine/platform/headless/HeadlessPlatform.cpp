/*
 * Draws frames into a surface in memory, so the engine runs with no window or display. A software
 * SDL renderer paints into that surface, SdlRenderer wraps it for the engine, and attach() hands
 * the wrapper to the Director and the TextureCache. Screenshots and pixel probes read the same
 * surface, after flushing whatever SDL still has queued.
 */
#include "engine/platform/headless/HeadlessPlatform.h"


#include "engine/base/Log.h"
#include "engine/platform/sdl/PngFile.h"
#include "engine/platform/Backends.h"

namespace eng {

std::unique_ptr<Platform> createHeadlessPlatform(const PlatformOptions& options) {
    return HeadlessPlatform::create(options.width, options.height);
}

std::unique_ptr<HeadlessPlatform> HeadlessPlatform::create(int width, int height) {
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        ENG_LOGE("Platform", "offscreen surface %dx%d refused", width, height);
        return nullptr;
    }
    std::unique_ptr<HeadlessPlatform> p(new HeadlessPlatform);
    // Opaque, as a screen is: without an alpha channel, the blends that SDL rounds leave
    // no not-quite-opaque pixels in a screenshot.
    p->surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_XRGB8888);
    if (p->surface_) p->sdl_ = SDL_CreateSoftwareRenderer(p->surface_);
    // Also reached when the surface itself failed, since sdl_ is then still null. Returning
    // destroys p, whose destructor copes with the parts that were never made.
    if (!p->sdl_) {
        ENG_LOGE("Platform", "offscreen surface %dx%d could not be made: %s", width, height, SDL_GetError());
        return nullptr;
    }
    // Nearest-pixel sampling: exact pixels for probes, and the software renderer's fast path.
    p->renderer_ = std::make_unique<SdlRenderer>(p->sdl_, false, false, p->surface_);
    p->attach(*p->renderer_, Size(float(width), float(height)));
    return p;
}

HeadlessPlatform::~HeadlessPlatform() {
    // Order matters: detach while the renderer still exists, as the cache drops its textures
    // through it, then the wrapper, then the SDL renderer, and last the surface it draws into.
    detach();
    renderer_.reset();
    if (sdl_) SDL_DestroyRenderer(sdl_);
    if (surface_) SDL_FreeSurface(surface_);
}

Size HeadlessPlatform::getOutputSize() const {
    return Size(float(surface_->w), float(surface_->h));
}

bool HeadlessPlatform::writeScreenshot(const std::string& path) {
    SDL_RenderFlush(sdl_);
    std::string error;
    if (!png::save(surface_, path, &error)) {
        ENG_LOGE("Platform", "screenshot '%s' could not be written: %s", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

Color4B HeadlessPlatform::readPixel(int x, int y) {
    // Outside the surface the result has alpha 0; a real pixel reads as alpha 255, because the
    // format has no alpha channel.
    if (x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return Color4B{0, 0, 0, 0};
    SDL_RenderFlush(sdl_);
    // The pitch counts bytes, so the row is found on a byte pointer before x indexes 32-bit
    // pixels.
    const auto* row = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch;
    const Uint32 pixel = reinterpret_cast<const Uint32*>(row)[x];
    Color4B c;
    SDL_GetRGBA(pixel, surface_->format, &c.r, &c.g, &c.b, &c.a);
    return c;
}

}  // namespace eng
