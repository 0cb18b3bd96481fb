#include "engine/platform/sdl/SdlRenderer.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "engine/base/FrameNotes.h"
#include "engine/base/Log.h"
#include "engine/files/FileUtils.h"
#include "engine/platform/sdl/PngFile.h"
#include "engine/platform/sdl/SoftRaster.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"

namespace eng {

// A texture made by an SdlRenderer. It loses its handle when the renderer goes
// first, so a sprite that outlives the platform simply draws nothing.
class SdlTexture : public Texture {
public:
    SdlTexture(SdlRenderer* owner, SDL_Texture* texture, int w, int h, const std::string& path, bool opaque,
               SDL_Surface* pixels)
        : owner_(owner), pixels_(pixels) {
        handle_ = texture;
        width_ = w;
        height_ = h;
        path_ = path;
        opaque_ = opaque;
        owner_->live_.insert(this);
        if (pixels_ && !opaque_) owner_->cold_.push_back(this);
    }
    // Names the texture and its pixels for the frame reuse: no two textures, nor one
    // before and after it gets its pixels, share a number.
    std::uint64_t serial() const { return serial_; }
    ~SdlTexture() override {
        if (!owner_) return;
        if (owner_->batchTexture_ == handle_) owner_->flush();
        owner_->live_.erase(this);
        owner_->pending_.erase(this);
        owner_->cold_.erase(std::remove(owner_->cold_.begin(), owner_->cold_.end(), this), owner_->cold_.end());
        release();
    }
    void detach() {
        release();
        owner_ = nullptr;
    }
    // A texture made before its picture is decoded (by the prefetch threads) has its
    // size and no handle until fill gives it the rest.
    void fill(SDL_Texture* texture, bool opaque, SDL_Surface* pixels) {
        handle_ = texture;
        opaque_ = opaque;
        pixels_ = pixels;
        serial_ = nextSerial();
        if (pixels_ && !opaque_) owner_->cold_.push_back(this);
    }

    SDL_Surface* pixels() const { return pixels_; }   // nullptr: none kept
    // Where the picture is not transparent; nullptr until made (makeSpans), and for a
    // picture without alpha.
    const soft::Spans* spans() const { return spans_.get(); }
    // Made between frames, one picture a frame, so that no frame waits for a large one;
    // a picture drawn before then is drawn whole, to the same pixels.
    void makeSpans() {
        if (pixels_ && !opaque_ && !spans_) spans_ = std::make_unique<soft::Spans>(pixels_);
    }

private:
    void release() {
        SDL_DestroyTexture(static_cast<SDL_Texture*>(handle_));
        handle_ = nullptr;
        SDL_FreeSurface(pixels_);
        pixels_ = nullptr;
        spans_.reset();
    }
    static std::uint64_t nextSerial() {
        static std::uint64_t last = 0;   // main thread only, as every texture
        return ++last;
    }
    SdlRenderer* owner_;
    std::uint64_t serial_ = nextSerial();
    SDL_Surface* pixels_;                   // the picture in the output's layout (drawing on a surface)
    std::unique_ptr<soft::Spans> spans_;   // where it is not transparent
};

namespace {

// The 32-bit layouts SDL's fast blitters take, with and without alpha, that share the
// colour channels of the layout drawn on (`format`, with or without alpha); false for
// a layout they don't serve.
bool layoutsFor(Uint32 format, Uint32* withAlpha, Uint32* withoutAlpha) {
    switch (format) {
        case SDL_PIXELFORMAT_ARGB8888:
        case SDL_PIXELFORMAT_RGB888:
            *withAlpha = SDL_PIXELFORMAT_ARGB8888;
            *withoutAlpha = SDL_PIXELFORMAT_RGB888;
            return true;
        case SDL_PIXELFORMAT_ABGR8888:
        case SDL_PIXELFORMAT_BGR888:
            *withAlpha = SDL_PIXELFORMAT_ABGR8888;
            *withoutAlpha = SDL_PIXELFORMAT_BGR888;
            return true;
        default:
            return false;
    }
}

// A picture whose every pixel is opaque: a true-colour layout without an alpha
// channel and without a colour key.
bool hasNoAlpha(const SDL_Surface* s) {
    return !SDL_ISPIXELFORMAT_INDEXED(s->format->format) && s->format->Amask == 0 &&
           !SDL_HasColorKey(const_cast<SDL_Surface*>(s));
}

}  // namespace

// Pictures decoded ahead on worker threads, in the order asked, each kept until
// createTexture takes it.
class SdlRenderer::Prefetcher {
public:
    static constexpr unsigned kThreads = 2;

    explicit Prefetcher(const SdlRenderer& renderer) : renderer_(renderer) {
        for (unsigned i = 0; i < kThreads; ++i) workers_.emplace_back([this] { work(); });
    }
    ~Prefetcher() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
            queue_.clear();
        }
        changed_.notify_all();
        for (std::thread& t : workers_) t.join();
        for (auto& [path, surface] : done_) SDL_FreeSurface(surface);
    }
    void add(const std::vector<std::string>& paths) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (const std::string& p : paths) {
                if (asked_.insert(p).second) queue_.push_back(p);
            }
        }
        changed_.notify_all();
    }
    bool isAsked(const std::string& path) {   // queued, being decoded or decoded, not taken
        std::lock_guard<std::mutex> lock(mutex_);
        return asked_.count(path) != 0;
    }
    bool isDecoded(const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex_);
        return done_.count(path) != 0;
    }
    // The picture decoded ahead (nullptr: it failed, and the worker has said why), after
    // waiting for a worker that has it. False when nobody has started it: it is taken off
    // the queue and the caller decodes it.
    bool take(const std::string& path, SDL_Surface** out) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!asked_.count(path)) return false;
        auto queued = std::find(queue_.begin(), queue_.end(), path);
        if (queued != queue_.end()) {
            queue_.erase(queued);
            asked_.erase(path);
            return false;
        }
        changed_.wait(lock, [&] { return done_.count(path) != 0; });
        *out = done_[path];
        done_.erase(path);
        asked_.erase(path);
        return true;
    }

private:
    void work() {
        // SDL keeps an error message per thread (a picture that fails to load sets one)
        // and frees it only for its own threads: this one gives it back as it ends.
        struct ThreadStorage {
            ~ThreadStorage() { SDL_TLSCleanup(); }
        } storage;
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            changed_.wait(lock, [&] { return stop_ || !queue_.empty(); });
            if (stop_) return;
            const std::string path = queue_.front();
            queue_.pop_front();
            lock.unlock();
            // A picture that can't be decoded is said now, once: it may be decoded ahead
            // for a screen that is never shown, or in a run that draws no frame (headless).
            std::string error;
            SDL_Surface* decoded = png::load(path, &error);
            if (decoded) decoded = renderer_.inLayout(decoded);
            else ENG_LOGE("Renderer", "picture '%s' could not be decoded: %s", path.c_str(), error.c_str());
            lock.lock();
            done_[path] = decoded;
            changed_.notify_all();
        }
    }

    const SdlRenderer& renderer_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::string> queue_;                       // not started
    std::unordered_set<std::string> asked_;                // queued, being decoded or done
    std::unordered_map<std::string, SDL_Surface*> done_;   // decoded, not taken yet
    bool stop_ = false;
    std::vector<std::thread> workers_;
};

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, bool ownTarget, bool smooth, SDL_Surface* output)
    : renderer_(renderer), ownTarget_(ownTarget), smooth_(smooth), output_(ownTarget ? nullptr : output) {
    SDL_RendererInfo info{};
    software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    if (!software_) output_ = nullptr;
    if (software_) {
        const Uint32 format = ownTarget_ ? Uint32(SDL_PIXELFORMAT_ARGB8888)
                              : output_  ? output_->format->format
                                         : Uint32(SDL_PIXELFORMAT_UNKNOWN);
        if (!layoutsFor(format, &alphaFormat_, &opaqueFormat_))
            output_ = nullptr;   // a layout the blits from pixels would have to convert
    }
    vertices_.reserve(4096);
    indices_.reserve(6144);
}

SdlRenderer::~SdlRenderer() {
    prefetcher_.reset();
    vertices_.clear();
    indices_.clear();
    batchTexture_ = nullptr;
    pending_.clear();
    for (SdlTexture* t : live_) t->detach();
    live_.clear();
    if (target_) SDL_DestroyTexture(target_);
    SDL_FreeSurface(keptPicture_);
    for (auto& [key, font] : fonts_)
        if (font) TTF_CloseFont(font);
    if (ttfOpen_) TTF_Quit();
}

SDL_Surface* SdlRenderer::inLayout(SDL_Surface* surface) const {
    const Uint32 wanted = hasNoAlpha(surface) ? opaqueFormat_ : alphaFormat_;
    if (wanted != SDL_PIXELFORMAT_UNKNOWN && surface->format->format != wanted) {
        if (SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, wanted, 0)) {
            SDL_FreeSurface(surface);
            surface = converted;
        }   // else SDL converts it its own way when it makes the texture
    }
    return surface;
}

// The surface (taken over) as a texture: on the software renderer in the layout it
// copies fastest, without alpha if the picture has none. Drawing on a surface of its
// own, a picture with alpha keeps its pixels (`kept`) for the blits straight onto it.
// False (one log line) if SDL can't make it.
bool SdlRenderer::makeTexture(SDL_Surface* surface, const char* what, SDL_Texture** texture, bool* opaque,
                              SDL_Surface** kept) {
    *opaque = hasNoAlpha(surface);
    surface = inLayout(surface);
    *texture = SDL_CreateTextureFromSurface(renderer_, surface);
    *kept = nullptr;
    if (*texture && output_ && surface->format->format == (*opaque ? opaqueFormat_ : alphaFormat_)) {
        *kept = surface;
    } else {
        SDL_FreeSurface(surface);
    }
    if (!*texture) {
        ENG_LOGE("Renderer", "%s could not be made a texture: %s", what, SDL_GetError());
        return false;
    }
    SDL_SetTextureScaleMode(*texture, smooth_ ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    return true;
}

Texture* SdlRenderer::textureFrom(SDL_Surface* surface, const std::string& path, const char* what) {
    FrameNotes::Scope note("texture");
    const int w = surface->w, h = surface->h;
    SDL_Texture* texture = nullptr;
    bool opaque = false;
    SDL_Surface* kept = nullptr;
    if (!makeTexture(surface, what, &texture, &opaque, &kept)) return nullptr;
    auto* t = new SdlTexture(this, texture, w, h, path, opaque, kept);
    t->autorelease();
    return t;
}

// Gives a texture made ahead of its picture the picture, waiting for the thread that
// decodes it.
void SdlRenderer::resolve(SdlTexture* t) {
    FrameNotes::Scope note("texture");
    const std::string path = t->getPath();
    pending_.erase(t);
    SDL_Surface* surface = nullptr;
    std::string error;
    const bool ahead = prefetcher_->take(path, &surface);
    if (!ahead) surface = png::load(path, &error);
    if (!surface) {
        if (!ahead)
            ENG_LOGE("Renderer", "picture '%s' could not be decoded: %s (drawn as nothing)", path.c_str(),
                     error.c_str());
        return;
    }
    SDL_Texture* texture = nullptr;
    bool opaque = false;
    SDL_Surface* kept = nullptr;
    const std::string what = "picture '" + path + "'";
    if (makeTexture(surface, what.c_str(), &texture, &opaque, &kept)) t->fill(texture, opaque, kept);
}

bool SdlRenderer::isDecoded(const std::string& fullPath) const {
    return !prefetcher_ || !prefetcher_->isAsked(fullPath) || prefetcher_->isDecoded(fullPath);
}

void SdlRenderer::prefetch(const std::vector<std::string>& fullPaths) {
    if (!prefetcher_) prefetcher_ = std::make_unique<Prefetcher>(*this);
    prefetcher_->add(fullPaths);
}

Texture* SdlRenderer::createTexture(const std::string& fullPath) {
    SDL_Surface* surface = nullptr;
    std::string error;
    // A picture still being decoded ahead: a texture of its size now, its pixels at the
    // start of the next frame drawn, so that the caller goes on meanwhile.
    int w = 0, h = 0;
    if (prefetcher_ && prefetcher_->isAsked(fullPath) && !prefetcher_->isDecoded(fullPath) &&
        png::size(fullPath, &w, &h)) {
        auto* t = new SdlTexture(this, nullptr, w, h, fullPath, false, nullptr);
        pending_.insert(t);
        t->autorelease();
        return t;
    }
    const bool ahead = prefetcher_ && prefetcher_->take(fullPath, &surface);
    if (!ahead) surface = png::load(fullPath, &error);
    if (!surface) {
        // (one decoded ahead that failed has been said by its worker)
        if (!ahead) ENG_LOGE("Renderer", "picture '%s' could not be decoded: %s", fullPath.c_str(), error.c_str());
        return nullptr;
    }
    const std::string what = "picture '" + fullPath + "'";
    return textureFrom(surface, fullPath, what.c_str());
}

Texture* SdlRenderer::createTextTexture(const std::string& text, const std::string& fontPath,
                                        int sizePx, Color4B color, int wrapWidth) {
    if (text.empty()) return nullptr;
    FrameNotes::Scope note("text");
    if (sizePx <= 0) {
        ENG_LOGW("Renderer", "text '%s': font size %d refused", text.c_str(), sizePx);
        return nullptr;
    }
    if (!ttfOpen_) {
        if (TTF_Init() != 0) {
            ENG_LOGE("Renderer", "SDL_ttf could not start: %s", TTF_GetError());
            return nullptr;
        }
        ttfOpen_ = true;
    }
    auto key = std::make_pair(fontPath, sizePx);
    auto it = fonts_.find(key);
    if (it == fonts_.end()) {
        // Each size reads the file from memory: FreeType reads a font in many small
        // seeks and reads, a system call each from a file.
        auto file = fontFiles_.find(fontPath);
        if (file == fontFiles_.end()) {
            std::vector<char> bytes;
            if (SDL_RWops* in = SDL_RWFromFile(fontPath.c_str(), "rb")) {
                const Sint64 size = SDL_RWsize(in);
                if (size > 0) {
                    bytes.resize(static_cast<std::size_t>(size));
                    if (SDL_RWread(in, bytes.data(), 1, bytes.size()) != bytes.size()) bytes.clear();
                }
                SDL_RWclose(in);
            }
            file = fontFiles_.emplace(fontPath, std::move(bytes)).first;
        }
        TTF_Font* font = file->second.empty()
                             ? TTF_OpenFont(fontPath.c_str(), sizePx)   // tells why it can't be read
                             : TTF_OpenFontRW(SDL_RWFromConstMem(file->second.data(), int(file->second.size())), 1,
                                              sizePx);
        // Said once per font file, not once per size asked of it.
        if (!font && FileUtils::getInstance().firstReport("font " + fontPath + " unreadable"))
            ENG_LOGE("Renderer", "font '%s' could not be opened: %s", fontPath.c_str(), TTF_GetError());
        it = fonts_.emplace(key, font).first;
    }
    if (!it->second) return nullptr;

    const SDL_Color c{color.r, color.g, color.b, color.a};
    SDL_Surface* surface = wrapWidth > 0
                               ? TTF_RenderUTF8_Blended_Wrapped(it->second, text.c_str(), c, Uint32(wrapWidth))
                               : TTF_RenderUTF8_Blended(it->second, text.c_str(), c);
    if (!surface) {
        ENG_LOGE("Renderer", "text '%s' could not be drawn with '%s': %s", text.c_str(), fontPath.c_str(),
                 TTF_GetError());
        return nullptr;
    }
    const std::string what = "text '" + text + "'";
    return textureFrom(surface, "", what.c_str());
}

void SdlRenderer::beginFrame(Color4B clearColor) {
    vertices_.clear();
    indices_.clear();
    batchTexture_ = nullptr;
    calls_ = 0;

    SDL_SetRenderTarget(renderer_, nullptr);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    if (ownTarget_ && w > 0 && h > 0) {
        int tw = 0, th = 0;
        if (target_) SDL_QueryTexture(target_, nullptr, nullptr, &tw, &th);
        if (!target_ || tw != w || th != h) {
            if (target_) SDL_DestroyTexture(target_);
            target_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
            if (!target_)
                ENG_LOGE("Renderer", "frame texture %dx%d could not be made: %s", w, h, SDL_GetError());
            else
                SDL_SetTextureBlendMode(target_, SDL_BLENDMODE_NONE);
        }
        if (target_) SDL_SetRenderTarget(renderer_, target_);
    }

    // Stretch to fill: the design area covers the whole output.
    Size design = Director::getInstance().getVisibleSize();
    if (design.width <= 0 || design.height <= 0) design = Size(float(w), float(h));
    mapping_.sx = design.width > 0 ? float(w) / design.width : 1.0f;
    mapping_.sy = design.height > 0 ? float(h) / design.height : 1.0f;
    mapping_.designHeight = design.height;

    // Between frames: one picture decoded ahead becomes a texture, and one texture's
    // runs are encoded, so that neither waits for the frame that first shows them.
    // Textures made ahead of their pictures get them now, before anything is drawn.
    while (!pending_.empty()) resolve(*pending_.begin());
    if (software_ && output_) {
        SDL_RenderFlush(renderer_);
        TextureCache::getInstance().adoptOne();
        if (!cold_.empty()) {
            SdlTexture* t = cold_.front();
            cold_.erase(cold_.begin());
            t->makeSpans();
        }
    } else {
        TextureCache::getInstance().adoptOne();
    }

    clearColor_ = clearColor;
    outputW_ = w;
    outputH_ = h;
    covered_.clear();
    clearPending_ = true;

    reusedLastFrame_ = 0;
    frame_.clear();
    frameTextures_.clear();
    frameKey_ = FrameKey{clearColor, w, h, mapping_};
    if (!(frameKey_ == keptKey_)) keptValid_ = false;
    matching_ = reusing() && keptValid_ && kept_.size() > 0;
    if (!software_) settleClear(nullptr);
}

// The software renderer's clear costs as much as a full-screen copy, and a frame
// usually begins with opaque backdrops that cover the screen: so the clear waits for
// the first draw, and opaque full-width copies that come first take the rows they
// cover off it; the first other draw (or the frame's end) clears what is left.
void SdlRenderer::settleClear(const Copy* next) {
    if (!clearPending_) return;
    // an opaque fill, or an opaque picture not tinted
    const bool opaque = next && !next->own && next->blend == SDL_BLENDMODE_NONE &&
                        (!next->texture || (next->color.r == 255 && next->color.g == 255 && next->color.b == 255));
    if (opaque && next->dst.x <= 0 && next->dst.x + next->dst.w >= float(outputW_)) {
        const int top = std::max(0, int(next->dst.y)), bottom = std::min(outputH_, int(next->dst.y + next->dst.h));
        if (top < bottom) covered_.emplace_back(top, bottom);
        return;
    }
    clearPending_ = false;
    SDL_SetRenderDrawColor(renderer_, clearColor_.r, clearColor_.g, clearColor_.b, clearColor_.a);
    if (covered_.empty()) {
        SDL_RenderClear(renderer_);
        return;
    }
    std::sort(covered_.begin(), covered_.end());
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    int row = 0;
    for (const auto& [top, bottom] : covered_) {
        if (top > row) {
            const SDL_Rect band{0, row, outputW_, top - row};
            SDL_RenderFillRect(renderer_, &band);
        }
        row = std::max(row, bottom);
    }
    if (row < outputH_) {
        const SDL_Rect band{0, row, outputW_, outputH_ - row};
        SDL_RenderFillRect(renderer_, &band);
    }
}

// The renderer's own sink: triangles join the pending batch while the texture and
// blending stay the same; a copy sends the batch first, so that the order holds.
class SdlRenderer::Batcher : public SdlRenderer::Sink {
public:
    explicit Batcher(SdlRenderer& r) : r_(r) {}
    void triangles(SDL_Texture* texture, SDL_BlendMode blend, const SDL_Vertex* vertices, int vertexCount,
                   const int* indices, int indexCount) override {
        r_.settleClear(nullptr);
        if (texture != r_.batchTexture_ || blend != r_.batchBlend_) {
            r_.flush();
            r_.batchTexture_ = texture;
            r_.batchBlend_ = blend;
        }
        const int base = static_cast<int>(r_.vertices_.size());
        r_.vertices_.insert(r_.vertices_.end(), vertices, vertices + vertexCount);
        for (int i = 0; i < indexCount; ++i) r_.indices_.push_back(base + indices[i]);
    }
    void copy(const Copy& c) override {
        r_.flush();
        r_.settleClear(&c);
        r_.issue(c);
        ++r_.calls_;
    }

private:
    SdlRenderer& r_;
};

void SdlRenderer::drawTriangles(Texture* texture, const Vertex* vertices, int vertexCount,
                                const int* indices, int indexCount, BlendMode blend) {
    if (!vertices || vertexCount <= 0) return;
    if (texture && !texture->getHandle()) return;  // sized only, or its renderer is gone: nothing to draw
    const bool indexed = indices && indexCount > 0;
    const int count = indexed ? indexCount - indexCount % 3 : vertexCount - vertexCount % 3;
    if (count == 0) return;
    if (indexed) {
        for (int i = 0; i < count; ++i) {
            if (indices[i] < 0 || indices[i] >= vertexCount) {
                if (!badIndicesLogged_)
                    ENG_LOGE("Renderer", "draw refused: index %d of %d vertices (logged once)", indices[i],
                             vertexCount);
                badIndicesLogged_ = true;
                return;
            }
        }
    }
    if (!reusing()) {
        route(texture, vertices, vertexCount, indexed ? indices : nullptr, count, blend);
        return;
    }
    auto* own = dynamic_cast<SdlTexture*>(texture);
    frame_.add(own ? own->serial() : texture ? ~std::uint64_t(0) : 0, blend, vertices, vertexCount,
               indexed ? indices : nullptr, count);
    frameTextures_.push_back(texture);
    const std::size_t n = frame_.size();
    if (texture && !own) keptValid_ = false;   // not one of ours: no number names it
    if (matching_) {
        if (keptValid_ && n <= kept_.size() && frame_.same(n - 1, kept_, n - 1)) {
            if (n == kept_.size()) putBackPicture();
            return;
        }
        // the frame has left the kept picture: what was put off is drawn now
        matching_ = false;
        keptValid_ = false;
        drawLogged(0, n - 1);
    }
    route(texture, vertices, vertexCount, indexed ? indices : nullptr, count, blend);
    if (keepAt_ == n) keepPicture();
}

void SdlRenderer::route(Texture* texture, const Vertex* vertices, int vertexCount, const int* indices, int indexCount,
                        BlendMode blend) {
    Batcher batcher(*this);
    router_.route(texture, vertices, vertexCount, indices, indexCount, blend, *this, batcher);
}

void SdlRenderer::setFrameReuse(bool on) {
    reuse_ = on;
    keptValid_ = false;
    matching_ = false;
    keepAt_ = 0;
    last_.clear();
}

Texture* SdlRenderer::findTexture(std::uint64_t number) const {
    for (SdlTexture* t : live_)
        if (t->serial() == number) return t;
    return nullptr;
}

bool SdlRenderer::savePicture(Texture* texture, const std::string& path, std::string* error) const {
    auto* own = dynamic_cast<SdlTexture*>(texture);
    if (!own || !own->pixels()) {
        *error = "no pixels kept for this texture";
        return false;
    }
    return png::save(own->pixels(), path, error);
}

void SdlRenderer::drawLogged(std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i)
        route(frameTextures_[i], frame_.vertices(i), frame_.vertexCount(i), frame_.indices(i), frame_.indexCount(i),
              frame_.blend(i));
}

// The picture of the frame so far, for any later frame whose draws begin as this one's.
void SdlRenderer::keepPicture() {
    keepAt_ = 0;
    flush();
    settleClear(nullptr);   // the clear is part of the picture
    SDL_RenderFlush(renderer_);
    if (!keptPicture_ || keptPicture_->w != output_->w || keptPicture_->h != output_->h) {
        SDL_FreeSurface(keptPicture_);
        keptPicture_ = SDL_CreateRGBSurfaceWithFormat(0, output_->w, output_->h, 32, output_->format->format);
        if (!keptPicture_) {
            keptValid_ = false;
            return;
        }
    }
    const std::size_t rowBytes = std::size_t(output_->w) * 4;
    for (int y = 0; y < output_->h; ++y)
        std::memcpy(static_cast<Uint8*>(keptPicture_->pixels) + std::ptrdiff_t(y) * keptPicture_->pitch,
                    static_cast<const Uint8*>(output_->pixels) + std::ptrdiff_t(y) * output_->pitch, rowBytes);
    kept_.assignPrefix(frame_, frame_.size());
    keptKey_ = frameKey_;
    keptValid_ = true;
}

void SdlRenderer::putBackPicture() {
    matching_ = false;
    SDL_RenderFlush(renderer_);
    const std::size_t rowBytes = std::size_t(output_->w) * 4;
    for (int y = 0; y < output_->h; ++y)
        std::memcpy(static_cast<Uint8*>(output_->pixels) + std::ptrdiff_t(y) * output_->pitch,
                    static_cast<const Uint8*>(keptPicture_->pixels) + std::ptrdiff_t(y) * keptPicture_->pitch,
                    rowBytes);
    clearPending_ = false;
    covered_.clear();
    reusedLastFrame_ = int(kept_.size());
}

namespace {

constexpr float kSameSize = 0.01f;   // pixels: a rectangle this close to its source's size is unscaled

// The four corners of a pair of triangles that make an upright rectangle with both
// triangles covering it (they share a diagonal): top-left, top-right, bottom-right,
// bottom-left in output pixels (y down). False for any other pair.
bool uprightCorners(const int pair[6], const std::vector<SDL_Vertex>& v, int at[4]) {
    int corner[4];
    int n = 0;
    for (int k = 0; k < 6; ++k) {
        if (std::find(corner, corner + n, pair[k]) != corner + n) continue;
        if (n == 4) return false;
        corner[n++] = pair[k];
    }
    if (n != 4) return false;
    float minX = v[corner[0]].position.x, maxX = minX, minY = v[corner[0]].position.y, maxY = minY;
    for (int c : corner) {
        minX = std::min(minX, v[c].position.x);
        maxX = std::max(maxX, v[c].position.x);
        minY = std::min(minY, v[c].position.y);
        maxY = std::max(maxY, v[c].position.y);
    }
    if (!(minX < maxX && minY < maxY)) return false;
    std::fill(at, at + 4, -1);
    for (int c : corner) {
        const SDL_FPoint p = v[c].position;
        const bool left = p.x == minX, right = p.x == maxX, top = p.y == minY, bottom = p.y == maxY;
        if (!(left || right) || !(top || bottom)) return false;
        const int slot = top ? (left ? 0 : 1) : (right ? 2 : 3);
        if (at[slot] != -1) return false;
        at[slot] = c;
    }
    // the two triangles must share a diagonal, or they don't cover the rectangle
    int shared[3];
    int s = 0;
    for (int a = 0; a < 3; ++a)
        if (std::find(pair + 3, pair + 6, pair[a]) != pair + 6 && std::find(shared, shared + s, pair[a]) == shared + s)
            shared[s++] = pair[a];
    auto diagonal = [&](int p, int q) {
        return s == 2 && ((shared[0] == p && shared[1] == q) || (shared[0] == q && shared[1] == p));
    };
    return diagonal(at[0], at[2]) || diagonal(at[1], at[3]);
}

bool sameColor(const SDL_Color& a, const SDL_Color& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

constexpr SDL_Color kWhite{255, 255, 255, 255};

// An edge in output pixels put on the pixel grid (the pixel whose centre it passes
// is the first or the last one covered).
float onGrid(float x) { return std::floor(x + 0.5f); }

SDL_BlendMode sdlBlend(BlendMode b) {
    return b == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
}

}  // namespace

// An upright one-colour rectangle as a copy (or a fill) of whole texels; false when it
// must stay triangles: the picture turned a quarter, mirrored along a diagonal, or
// reaching past the texture's edges.
bool SdlRenderer::Router::asCopy(Texture* texture, const int pair[6], BlendMode blend, const SdlRenderer& renderer,
                                 Copy* out) const {
    int at[4];
    if (!uprightCorners(pair, vertices_, at)) return false;
    const SDL_Vertex& tl = vertices_[static_cast<std::size_t>(at[0])];
    const SDL_Vertex& tr = vertices_[static_cast<std::size_t>(at[1])];
    const SDL_Vertex& br = vertices_[static_cast<std::size_t>(at[2])];
    const SDL_Vertex& bl = vertices_[static_cast<std::size_t>(at[3])];
    if (!sameColor(tl.color, tr.color) || !sameColor(tl.color, br.color) || !sameColor(tl.color, bl.color))
        return false;

    Copy c;
    c.color = tl.color;
    c.blend = sdlBlend(blend);
    const bool opaqueColor = c.color.a == 255 && blend == BlendMode::Normal;
    if (texture) {
        // u must run along x and v along y, as on screen
        if (tl.tex_coord.x != bl.tex_coord.x || tr.tex_coord.x != br.tex_coord.x ||
            tl.tex_coord.y != tr.tex_coord.y || bl.tex_coord.y != br.tex_coord.y)
            return false;
        const double w = texture->getWidth(), h = texture->getHeight();
        const double u0 = tl.tex_coord.x * w, u1 = tr.tex_coord.x * w;
        const double v0 = tl.tex_coord.y * h, v1 = bl.tex_coord.y * h;
        const int x0 = static_cast<int>(std::lround(std::min(u0, u1))), x1 = static_cast<int>(std::lround(std::max(u0, u1)));
        const int y0 = static_cast<int>(std::lround(std::min(v0, v1))), y1 = static_cast<int>(std::lround(std::max(v0, v1)));
        if (x1 <= x0 || y1 <= y0 || x0 < 0 || y0 < 0 || x1 > texture->getWidth() || y1 > texture->getHeight())
            return false;
        c.texture = static_cast<SDL_Texture*>(texture->getHandle());
        c.src = SDL_Rect{x0, y0, x1 - x0, y1 - y0};
        c.flip = static_cast<SDL_RendererFlip>((u1 < u0 ? SDL_FLIP_HORIZONTAL : 0) | (v1 < v0 ? SDL_FLIP_VERTICAL : 0));
        if (texture->isOpaque() && opaqueColor) c.blend = SDL_BLENDMODE_NONE;
    } else if (opaqueColor) {
        c.blend = SDL_BLENDMODE_NONE;
    }

    // On whole pixels; at the source's size exactly, so that the copy is not scaled.
    const float left = tl.position.x, top = tl.position.y;
    const float width = br.position.x - left, height = br.position.y - top;
    c.dst.x = onGrid(left);
    c.dst.y = onGrid(top);
    c.dst.w = c.texture && std::fabs(width - float(c.src.w)) < kSameSize ? float(c.src.w) : onGrid(left + width) - c.dst.x;
    c.dst.h = c.texture && std::fabs(height - float(c.src.h)) < kSameSize ? float(c.src.h) : onGrid(top + height) - c.dst.y;

    // Drawing on a surface, a picture whose pixels are kept is drawn from them by our
    // own blit (skipping its transparent spans), or, scaled or mirrored, as a quad; an
    // opaque picture copied as it is stays SDL's copy, a straight copy of its rows.
    auto* own = renderer.output_ && c.texture ? dynamic_cast<SdlTexture*>(texture) : nullptr;
    if (own && own->pixels()) {
        const bool scaled = c.dst.w != float(c.src.w) || c.dst.h != float(c.src.h);
        if (scaled || c.flip != SDL_FLIP_NONE || !(texture->isOpaque() && c.blend == SDL_BLENDMODE_NONE)) c.own = own;
    }
    *out = c;
    return true;
}

// A quad of one colour (two triangles sharing a diagonal) that is a parallelogram on
// screen and in the texture, drawn by our own rasteriser from the picture's kept pixels;
// false when it must stay triangles.
bool SdlRenderer::Router::asQuad(Texture* texture, const int pair[6], BlendMode blend, const SdlRenderer& renderer,
                                 Copy* out) const {
    auto* own = renderer.output_ && texture ? dynamic_cast<SdlTexture*>(texture) : nullptr;
    if (!own || !own->pixels()) return false;
    // the shared diagonal (a, c) and the corners b and d on either side of it
    int shared[2], n = 0;
    for (int i = 0; i < 3 && n < 2; ++i)
        if (std::find(pair + 3, pair + 6, pair[i]) != pair + 6 && (n == 0 || shared[0] != pair[i])) shared[n++] = pair[i];
    if (n != 2) return false;
    auto other = [&](const int* tri) {
        for (int i = 0; i < 3; ++i)
            if (tri[i] != shared[0] && tri[i] != shared[1]) return tri[i];
        return -1;
    };
    const int b = other(pair), d = other(pair + 3);
    if (b < 0 || d < 0 || b == d) return false;
    const int order[4] = {shared[0], b, shared[1], d};
    const SDL_Vertex& first = vertices_[static_cast<std::size_t>(order[0])];
    const double w = texture->getWidth(), h = texture->getHeight();
    Copy c;
    double minU = 1e30, maxU = -1e30, minV = 1e30, maxV = -1e30;
    for (int k = 0; k < 4; ++k) {
        const SDL_Vertex& v = vertices_[static_cast<std::size_t>(order[k])];
        if (!sameColor(v.color, first.color)) return false;
        c.corners[k] = v.position;
        c.texels[k] = SDL_FPoint{float(v.tex_coord.x * w), float(v.tex_coord.y * h)};
        minU = std::min(minU, double(c.texels[k].x));
        maxU = std::max(maxU, double(c.texels[k].x));
        minV = std::min(minV, double(c.texels[k].y));
        maxV = std::max(maxV, double(c.texels[k].y));
    }
    if (!soft::isParallelogram(c.corners) || !soft::isParallelogram(c.texels)) return false;
    // the texels it shows: a frame of a sheet never samples its neighbours
    const int x0 = int(std::floor(minU + 1e-3)), x1 = int(std::ceil(maxU - 1e-3));
    const int y0 = int(std::floor(minV + 1e-3)), y1 = int(std::ceil(maxV - 1e-3));
    c.within = SDL_Rect{x0, y0, std::max(1, x1 - x0), std::max(1, y1 - y0)};
    c.texture = static_cast<SDL_Texture*>(texture->getHandle());
    c.color = first.color;
    c.blend = sdlBlend(blend);
    if (texture->isOpaque() && c.color.a == 255 && blend == BlendMode::Normal) c.blend = SDL_BLENDMODE_NONE;
    c.own = own;
    c.quad = true;
    *out = c;
    return true;
}

void SdlRenderer::Router::flushTriangles(SDL_Texture* texture, SDL_BlendMode blend, Sink& sink) {
    if (indices_.empty()) return;
    sink.triangles(texture, blend, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                   static_cast<int>(indices_.size()));
    indices_.clear();
}

void SdlRenderer::Router::route(Texture* texture, const Vertex* in, int vertexCount, const int* triangleIndices,
                                int indexCount, BlendMode blend, const SdlRenderer& renderer, Sink& sink) {
    const Mapping& map = renderer.mapping_;
    const bool software = renderer.software_;
    vertices_.clear();
    indices_.clear();
    for (int i = 0; i < vertexCount; ++i) {
        const Vertex& v = in[i];
        vertices_.push_back(SDL_Vertex{{v.position.x * map.sx, (map.designHeight - v.position.y) * map.sy},
                                       {v.color.r, v.color.g, v.color.b, v.color.a},
                                       {v.uv.x, v.uv.y}});
    }
    // Copies take whole pixels: far-off corners (a picture blown up past the screen) go
    // to the rasteriser, which clips in floating point; corners that are no numbers (a
    // node scaled to infinity) to SDL's triangles, which draw nothing of them.
    auto within = [&](float limit) {
        return std::all_of(vertices_.begin(), vertices_.end(), [limit](const SDL_Vertex& v) {
            return std::fabs(v.position.x) < limit && std::fabs(v.position.y) < limit &&
                   std::fabs(v.tex_coord.x) < 1e3f && std::fabs(v.tex_coord.y) < 1e3f;
        });
    };
    const bool copyable = software && within(1e6f);
    const bool finite = software && within(std::numeric_limits<float>::max());
    auto uniform = [&](const int at[4]) {
        const SDL_Color& c = vertices_[static_cast<std::size_t>(at[0])].color;
        return std::all_of(at, at + 4, [&](int k) { return sameColor(vertices_[static_cast<std::size_t>(k)].color, c); });
    };
    SDL_Texture* handle = texture ? static_cast<SDL_Texture*>(texture->getHandle()) : nullptr;
    SDL_BlendMode triangleBlend = sdlBlend(blend);
    if (software && blend == BlendMode::Normal && (!texture || texture->isOpaque()) &&
        std::all_of(vertices_.begin(), vertices_.end(), [](const SDL_Vertex& v) { return v.color.a == 255; }))
        triangleBlend = SDL_BLENDMODE_NONE;

    for (int i = 0; i < indexCount; i += 6) {
        const int n = std::min(6, indexCount - i);
        int pair[6];
        for (int k = 0; k < n; ++k) pair[k] = triangleIndices ? triangleIndices[i + k] : i + k;
        Copy copy;
        if (n == 6 && ((copyable && asCopy(texture, pair, blend, renderer, &copy)) ||
                       (finite && asQuad(texture, pair, blend, renderer, &copy)))) {
            flushTriangles(handle, triangleBlend, sink);
            if (copy.quad || (copy.dst.w > 0 && copy.dst.h > 0)) sink.copy(copy);   // else it covers no pixel centre
            continue;
        }
        int at[4];
        if (n == 6 && software && uprightCorners(pair, vertices_, at) && uniform(at)) {
            // Not a copy, but the software renderer would take it for one (an upright
            // rectangle of one colour) and show its picture the wrong way round: four
            // triangles around the centre, which it fills as triangles.
            SDL_Vertex centre{};
            float rgba[4] = {0, 0, 0, 0};
            for (int k = 0; k < 4; ++k) {
                const SDL_Vertex& p = vertices_[static_cast<std::size_t>(at[k])];
                centre.position.x += p.position.x * 0.25f;
                centre.position.y += p.position.y * 0.25f;
                centre.tex_coord.x += p.tex_coord.x * 0.25f;
                centre.tex_coord.y += p.tex_coord.y * 0.25f;
                rgba[0] += p.color.r * 0.25f;
                rgba[1] += p.color.g * 0.25f;
                rgba[2] += p.color.b * 0.25f;
                rgba[3] += p.color.a * 0.25f;
            }
            centre.color = {Uint8(rgba[0] + 0.5f), Uint8(rgba[1] + 0.5f), Uint8(rgba[2] + 0.5f), Uint8(rgba[3] + 0.5f)};
            const int mid = static_cast<int>(vertices_.size());
            vertices_.push_back(centre);
            for (int k = 0; k < 4; ++k) indices_.insert(indices_.end(), {mid, at[k], at[(k + 1) % 4]});
            continue;
        }
        indices_.insert(indices_.end(), pair, pair + n);
    }
    flushTriangles(handle, triangleBlend, sink);
}

soft::Paint SdlRenderer::paintFor(SDL_Color color, SDL_BlendMode blend) const {
    soft::Paint paint;
    // the surface's channels from bit 0 up: blue, green, red (ARGB8888) or red, green, blue
    const bool redHigh = alphaFormat_ == SDL_PIXELFORMAT_ARGB8888;
    paint.mod[0] = redHigh ? color.b : color.r;
    paint.mod[1] = color.g;
    paint.mod[2] = redHigh ? color.r : color.b;
    paint.alpha = color.a;
    paint.blend = blend;
    return paint;
}

void SdlRenderer::issue(const Copy& c) {
    if (c.own && output_) {
        SDL_RenderFlush(renderer_);   // what is queued lies under this
        const soft::Paint paint = paintFor(c.color, c.blend);
        if (c.quad)
            soft::drawQuad(c.own->pixels(), c.own->isOpaque(), c.corners, c.texels, c.within, output_, paint);
        else if (c.flip != SDL_FLIP_NONE || c.dst.w != float(c.src.w) || c.dst.h != float(c.src.h))
            soft::stretch(c.own->pixels(), c.own->isOpaque(), c.src,
                          SDL_Rect{int(c.dst.x), int(c.dst.y), int(c.dst.w), int(c.dst.h)}, c.flip, output_, paint);
        else
            soft::blit(c.own->pixels(), c.own->spans(), c.own->isOpaque(), c.src, output_, int(c.dst.x), int(c.dst.y),
                       paint);
        return;
    }
    if (!c.texture && output_ && c.blend != SDL_BLENDMODE_NONE) {
        // SDL's blended fill costs about as much as a blended picture of its size
        SDL_RenderFlush(renderer_);
        soft::Paint paint = paintFor(c.color, c.blend);
        soft::fill(SDL_Rect{int(c.dst.x), int(c.dst.y), int(c.dst.w), int(c.dst.h)}, output_, paint);
        return;
    }
    if (!c.texture) {
        SDL_SetRenderDrawBlendMode(renderer_, c.blend);
        SDL_SetRenderDrawColor(renderer_, c.color.r, c.color.g, c.color.b, c.color.a);
        SDL_RenderFillRectF(renderer_, &c.dst);
        return;
    }
    SDL_SetTextureColorMod(c.texture, c.color.r, c.color.g, c.color.b);
    SDL_SetTextureAlphaMod(c.texture, c.color.a);
    SDL_SetTextureBlendMode(c.texture, c.blend);
    if (c.flip == SDL_FLIP_NONE)
        SDL_RenderCopyF(renderer_, c.texture, &c.src, &c.dst);
    else
        SDL_RenderCopyExF(renderer_, c.texture, &c.src, &c.dst, 0, nullptr, c.flip);
}

void SdlRenderer::flush() {
    if (indices_.empty()) return;
    if (batchTexture_) {
        // a copy may have left its modulation on the texture; triangles carry their own
        SDL_SetTextureColorMod(batchTexture_, 255, 255, 255);
        SDL_SetTextureAlphaMod(batchTexture_, 255);
        SDL_SetTextureBlendMode(batchTexture_, batchBlend_);
    } else {
        SDL_SetRenderDrawBlendMode(renderer_, batchBlend_);
    }
    if (SDL_RenderGeometry(renderer_, batchTexture_, vertices_.data(), int(vertices_.size()), indices_.data(),
                           int(indices_.size())) != 0) {
        static bool logged = false;
        if (!logged) ENG_LOGE("Renderer", "SDL_RenderGeometry failed (logged once): %s", SDL_GetError());
        logged = true;
    }
    ++calls_;
    vertices_.clear();
    indices_.clear();
}

void SdlRenderer::endFrame() {
    if (matching_) {   // a frame that ended inside the kept picture's draws: drawn after all
        matching_ = false;
        drawLogged(0, frame_.size());
    }
    if (reusing()) {
        // A stretch of draws from the start that this frame and the last share is kept
        // by the next frame that has it too, when it covers enough to be worth more than
        // putting a picture back (two screens: the run's backdrop layers and more).
        const std::size_t common = frame_.commonPrefix(last_);
        const Size design = Director::getInstance().getVisibleSize();
        const double worth = 2.0 * double(design.width) * double(design.height);
        keepAt_ = common > 0 && (!keptValid_ || common > kept_.size()) && frame_.area(common) >= worth ? common : 0;
        std::swap(last_, frame_);
    }
    flush();
    settleClear(nullptr);
    batchTexture_ = nullptr;
    callsLastFrame_ = calls_;
    SDL_RenderFlush(renderer_);
}

void SdlRenderer::present() {
    flush();
    settleClear(nullptr);
    if (ownTarget_ && target_) {
        SDL_SetRenderTarget(renderer_, nullptr);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, target_, nullptr, nullptr);
    }
    SDL_RenderPresent(renderer_);
}

SDL_Surface* SdlRenderer::readFrame() {
    flush();
    settleClear(nullptr);
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    int w = 0, h = 0;
    if (ownTarget_) {
        if (!target_) {
            ENG_LOGE("Renderer", "no frame drawn yet to read");
            return nullptr;
        }
        SDL_QueryTexture(target_, nullptr, nullptr, &w, &h);
        SDL_SetRenderTarget(renderer_, target_);
    } else {
        SDL_GetRendererOutputSize(renderer_, &w, &h);
    }
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (out && SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, out->pixels, out->pitch) != 0) {
        SDL_FreeSurface(out);
        out = nullptr;
    }
    if (!out) ENG_LOGE("Renderer", "the frame could not be read: %s", SDL_GetError());
    if (ownTarget_) SDL_SetRenderTarget(renderer_, previous);
    return out;
}

}  // namespace eng
