#include "engine/platform/sdl/SdlWindowPlatform.h"


#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "engine/base/Log.h"
#include "engine/platform/sdl/PngFile.h"
#include "engine/platform/Backends.h"
#include "engine/scene/Director.h"

namespace eng {

std::unique_ptr<Platform> createWindowPlatform(const PlatformOptions& options, std::string* whyNot) {
    return SdlWindowPlatform::create(options, whyNot);
}

namespace {

// A GL driver may build its code for a kind of drawing the first time that kind is
// drawn. Mesa's software GL (llvmpipe, what a window under Xvfb draws with) compiles a
// program for each texture layout, blending and size class (whether each side is a
// power of two) that it meets, 15 to 40 ms apiece on a first launch (later launches
// read most of them from its disk cache), in the frame that first draws it, and for
// some kinds (an untextured fill) a faster one again at their fifth use. The first
// frame took 125 ms, the first behind PLAY (the shop's darkening, the run's stars) 30
// to 90 ms.
//
// So before the first frame the window draws every kind the renderer makes six times
// over, offscreen: untextured, and textured in each layout a picture has as a texture
// (ARGB8888 with alpha, as texts too; XRGB8888 without) and each size class, each
// blended normally and additively (the accelerated renderer's two blendings), over the
// whole of a target just cleared and as a small quad; then a frame texture of the
// window's size copied onto the cleared window unblended, as present() does; and shows
// that one black frame (a window's first present is slow too).
void warmUpDriver(SDL_Renderer* sdl) {
    constexpr int kUses = 6;
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(sdl, &w, &h) != 0 || w <= 0 || h <= 0) return;
    SDL_Texture* scratch = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 8, 8);
    SDL_Texture* frame = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    std::vector<SDL_Texture*> textures = {nullptr};
    for (Uint32 format : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_XRGB8888}) {
        for (const auto& side : {std::pair{2, 2}, std::pair{3, 3}, std::pair{2, 3}, std::pair{3, 2}}) {
            SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, side.first, side.second, 32, format);
            if (!surface) continue;
            SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 200, 100, 50, 128));
            if (SDL_Texture* texture = SDL_CreateTextureFromSurface(sdl, surface)) {
                SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
                textures.push_back(texture);
            }
            SDL_FreeSurface(surface);
        }
    }
    auto quad = [sdl](SDL_Texture* texture, float x0, float y0, float x1, float y1, Uint8 alpha) {
        const SDL_Color c{255, 255, 255, alpha};
        const SDL_Vertex v[4] = {{{x0, y0}, c, {0, 0}}, {{x1, y0}, c, {1, 0}}, {{x1, y1}, c, {1, 1}}, {{x0, y1}, c, {0, 1}}};
        const int indices[6] = {0, 1, 2, 0, 2, 3};
        SDL_RenderGeometry(sdl, texture, v, 4, indices, 6);
    };
    SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
    if (scratch) {
        SDL_SetRenderTarget(sdl, scratch);
        for (SDL_Texture* texture : textures) {
            for (SDL_BlendMode blend : {SDL_BLENDMODE_BLEND, SDL_BLENDMODE_ADD}) {
                if (texture)
                    SDL_SetTextureBlendMode(texture, blend);
                else
                    SDL_SetRenderDrawBlendMode(sdl, blend);
                for (int i = 0; i < kUses; ++i) {
                    SDL_RenderClear(sdl);
                    quad(texture, 0, 0, 8, 8, 255);
                    quad(texture, 1.5f, 1.5f, 5.5f, 5.5f, 128);
                }
                SDL_RenderFlush(sdl);   // before the texture goes
            }
        }
    }
    SDL_SetRenderTarget(sdl, nullptr);
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
    if (frame) {
        SDL_SetTextureBlendMode(frame, SDL_BLENDMODE_NONE);
        for (int i = 0; i < kUses; ++i) {
            SDL_RenderClear(sdl);
            SDL_RenderCopy(sdl, frame, nullptr, nullptr);
        }
    }
    SDL_RenderClear(sdl);   // what shows is black
    SDL_RenderPresent(sdl);
    for (SDL_Texture* texture : textures) {
        if (texture) SDL_DestroyTexture(texture);
    }
    if (frame) SDL_DestroyTexture(frame);
    if (scratch) SDL_DestroyTexture(scratch);
}

}  // namespace

std::unique_ptr<SdlWindowPlatform> SdlWindowPlatform::create(const PlatformOptions& options,
                                                             std::string* whyNot) {
#ifdef __GLIBC__
    // Large blocks on their own mappings, given back as they are freed. glibc raises its
    // threshold to the size of each large block freed, and every later block up to that
    // size then comes from a heap that keeps it when it is freed: the pictures decoded on
    // the renderer's threads and freed here once they are textures, the driver's compile
    // buffers. A fixed threshold took 15 MB off the window's peak.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    std::unique_ptr<SdlWindowPlatform> p(new SdlWindowPlatform);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        *whyNot = SDL_GetError();
        return nullptr;
    }
    p->videoStarted_ = true;
    // SDL falls back to drivers that show nothing; only take them when they were asked for
    // (tests ask for "dummy" to drive the window's events).
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (driver && (!std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy")) &&
        !(asked && std::strstr(asked, driver))) {
        const char* x11 = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        *whyNot = (!x11 || !*x11) && (!wayland || !*wayland)
                      ? std::string("neither DISPLAY nor WAYLAND_DISPLAY is set")
                      : std::string("SDL found only its '") + driver + "' video driver";
        return nullptr;
    }

#ifdef __ANDROID__
    // A phone's window is its whole screen; the design area is stretched onto it.
    const Uint32 flags = SDL_WINDOW_FULLSCREEN;
#else
    const Uint32 flags = SDL_WINDOW_RESIZABLE;
#endif
    p->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  options.width, options.height, flags);
    if (!p->window_) {
        *whyNot = SDL_GetError();
        return nullptr;
    }
    bool accelerated = true;
    p->sdl_ = SDL_CreateRenderer(p->window_, -1,
                                 SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
    if (!p->sdl_) {
        ENG_LOGI("Platform", "no accelerated renderer (%s): drawing in software", SDL_GetError());
        accelerated = false;
        p->sdl_ = SDL_CreateRenderer(p->window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    }
    if (!p->sdl_) {
        *whyNot = std::string("no renderer for the window: ") + SDL_GetError();
        return nullptr;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(p->sdl_, &info);
    p->vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    const Uint64 warmStart = SDL_GetPerformanceCounter();
    if (accelerated) warmUpDriver(p->sdl_);
    const double warmMs =
        double(SDL_GetPerformanceCounter() - warmStart) * 1000.0 / double(SDL_GetPerformanceFrequency());
    p->renderer_ = std::make_unique<SdlRenderer>(p->sdl_, true, accelerated);
    int w = 0, h = 0;
    SDL_GetWindowSize(p->window_, &w, &h);
    p->attach(*p->renderer_, Size(float(w), float(h)));
    ENG_LOGI("Platform", "window %dx%d, renderer '%s'%s; drawing warmed up in %.0f ms", w, h,
             info.name ? info.name : "?", p->vsync_ ? ", vsync" : "", warmMs);
    return p;
}

SdlWindowPlatform::~SdlWindowPlatform() {
    // The order matters: SdlRenderer doesn't own sdl_ and needs it alive until its own destructor
    // is done, and the SDL renderer in turn goes before its window.
    detach();
    renderer_.reset();
    if (sdl_) SDL_DestroyRenderer(sdl_);
    if (window_) SDL_DestroyWindow(window_);
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Size SdlWindowPlatform::getOutputSize() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(sdl_, &w, &h);
    return Size(float(w), float(h));
}

void SdlWindowPlatform::pollEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
}

void SdlWindowPlatform::waitForEvents(double seconds) {
    // With a null event SDL leaves what arrived in the queue for the next pollEvents. Fractions of
    // a millisecond are cut off: 0.0166 s waits 16 ms, and less than 0.001 s doesn't wait.
    SDL_WaitEventTimeout(nullptr, static_cast<int>(seconds * 1000));
}

Vec2 SdlWindowPlatform::toDesign(float windowX, float windowY) const {
    return Director::getInstance().frameToDesign(Vec2(windowX, windowY));
}

// Ends each touch in progress at its last known position. As the state is cleared too, later moves
// and releases of those pointers are ignored until a new press.
void SdlWindowPlatform::cancelTouches() {
    Director& director = Director::getInstance();
    if (mouseDown_) director.queueTouch(TouchPhase::Cancelled, 0, mouseAt_);
    mouseDown_ = false;
    for (const auto& [finger, touch] : fingers_) director.queueTouch(TouchPhase::Cancelled, touch.first, touch.second);
    fingers_.clear();
}

namespace {

KeyCode keyFor(SDL_Keycode key) {
    switch (key) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: return KeyCode::Back;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return KeyCode::Enter;
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_UP: return KeyCode::Up;
        case SDLK_a: return KeyCode::A;
        case SDLK_p: return KeyCode::P;
        default: return KeyCode::Other;
    }
}

}  // namespace

void SdlWindowPlatform::handle(const SDL_Event& e) {
    Director& director = Director::getInstance();
    switch (e.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING: director.end(); break;
        case SDL_APP_WILLENTERBACKGROUND: cancelTouches(); enterBackground(); break;
        case SDL_APP_DIDENTERFOREGROUND: enterForeground(); break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE: director.end(); break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_MINIMIZED:
                    // Losing focus and being minimized can both be reported; the second time there
                    // is no touch left to cancel.
                    cancelTouches();
                    enterBackground();
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                case SDL_WINDOWEVENT_RESTORED: enterForeground(); break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    director.setFrameSize(float(e.window.data1), float(e.window.data2));
                    break;
                default: break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            // SDL also makes mouse events out of touches, marked SDL_TOUCH_MOUSEID. They are
            // skipped because the finger events below already queue those touches.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || mouseDown_) break;
            mouseDown_ = true;
            mouseAt_ = toDesign(float(e.button.x), float(e.button.y));
            director.queueTouch(TouchPhase::Began, 0, mouseAt_);
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
            mouseAt_ = toDesign(float(e.motion.x), float(e.motion.y));
            director.queueTouch(TouchPhase::Moved, 0, mouseAt_);
            break;
        case SDL_MOUSEBUTTONUP:
            // A release whose press was cancelled is dropped, so no Ended follows the Cancelled.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
            mouseDown_ = false;
            mouseAt_ = toDesign(float(e.button.x), float(e.button.y));
            director.queueTouch(TouchPhase::Ended, 0, mouseAt_);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // finger positions are 0..1 of the window
            const Size frame = director.getFrameSize();
            // Scaled to window units first, as for the mouse: in an 800x600 frame, a finger at
            // (0.5, 0.25) is at (400, 150).
            const Vec2 at = toDesign(e.tfinger.x * frame.width, e.tfinger.y * frame.height);
            auto it = fingers_.find(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN) {
                if (it != fingers_.end()) break;
                int id = 1;  // the lowest free id; 0 is the mouse's
                // The map is keyed by SDL's finger id, so the touch ids have to be searched among
                // its values. With 1 and 3 taken, the new finger gets 2.
                auto taken = [&] {
                    return std::any_of(fingers_.begin(), fingers_.end(),
                                       [&](const auto& f) { return f.second.first == id; });
                };
                while (taken()) ++id;
                fingers_[e.tfinger.fingerId] = {id, at};
                director.queueTouch(TouchPhase::Began, id, at);
            } else if (it != fingers_.end()) {
                it->second.second = at;
                // Copied out before the erase, which invalidates the iterator; the id is then free
                // for the next finger.
                const int id = it->second.first;
                if (e.type == SDL_FINGERUP) fingers_.erase(it);
                director.queueTouch(e.type == SDL_FINGERUP ? TouchPhase::Ended : TouchPhase::Moved, id, at);
            }
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // A held key is queued as one press and one release, without the repeats between.
            if (e.key.repeat) break;
            director.queueKey(keyFor(e.key.keysym.sym), e.type == SDL_KEYDOWN);
            break;
        default: break;
    }
}

bool SdlWindowPlatform::writeScreenshot(const std::string& path) {
    // The surface is the caller's to free, whether or not the save works. readFrame logs its own
    // failure.
    SDL_Surface* frame = renderer_->readFrame();
    if (!frame) return false;
    std::string error;
    const bool ok = png::save(frame, path, &error);
    if (!ok) ENG_LOGE("Platform", "screenshot '%s' could not be written: %s", path.c_str(), error.c_str());
    SDL_FreeSurface(frame);
    return ok;
}

// Coordinates are output pixels with y counted down from the top row. Outside the frame, or when
// it can't be read, the result is transparent black. Each call reads back the whole frame.
Color4B SdlWindowPlatform::readPixel(int x, int y) {
    SDL_Surface* frame = renderer_->readFrame();
    Color4B c{0, 0, 0, 0};
    if (frame && x >= 0 && y >= 0 && x < frame->w && y < frame->h) {
        // The pitch is in bytes and may include padding, so the row is found in bytes and only
        // then indexed as 4-byte pixels.
        const auto* row = static_cast<const Uint8*>(frame->pixels) + y * frame->pitch;
        SDL_GetRGBA(reinterpret_cast<const Uint32*>(row)[x], frame->format, &c.r, &c.g, &c.b, &c.a);
    }
    if (frame) SDL_FreeSurface(frame);
    return c;
}

}  // namespace eng
