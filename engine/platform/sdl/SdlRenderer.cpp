#include "engine/platform/sdl/SdlRenderer.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/scene/Director.h"

namespace eng {

// A texture made by an SdlRenderer. It loses its handle when the renderer goes
// first, so a sprite that outlives the platform simply draws nothing.
class SdlTexture : public Texture {
public:
    SdlTexture(SdlRenderer* owner, SDL_Texture* texture, int w, int h, const std::string& path)
        : owner_(owner) {
        handle_ = texture;
        width_ = w;
        height_ = h;
        path_ = path;
        owner_->live_.insert(this);
    }
    ~SdlTexture() override {
        if (!owner_) return;
        if (owner_->batchTexture_ == handle_) owner_->flush();
        owner_->live_.erase(this);
        SDL_DestroyTexture(static_cast<SDL_Texture*>(handle_));
    }
    void detach() {
        SDL_DestroyTexture(static_cast<SDL_Texture*>(handle_));
        handle_ = nullptr;
        owner_ = nullptr;
    }

private:
    SdlRenderer* owner_;
};

namespace {

SDL_BlendMode sdlBlend(BlendMode b) {
    return b == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
}

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, bool ownTarget, bool smooth)
    : renderer_(renderer), ownTarget_(ownTarget), smooth_(smooth) {
    SDL_RendererInfo info{};
    software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    vertices_.reserve(4096);
    indices_.reserve(6144);
}

SdlRenderer::~SdlRenderer() {
    vertices_.clear();
    indices_.clear();
    batchTexture_ = nullptr;
    for (SdlTexture* t : live_) t->detach();
    live_.clear();
    if (target_) SDL_DestroyTexture(target_);
    for (auto& [key, font] : fonts_)
        if (font) TTF_CloseFont(font);
    if (ttfOpen_) TTF_Quit();
}

Texture* SdlRenderer::createTexture(const std::string& fullPath) {
    SDL_Surface* surface = IMG_Load(fullPath.c_str());
    if (!surface) {
        ENG_LOGE("Renderer", "picture '%s' could not be decoded: %s", fullPath.c_str(), IMG_GetError());
        return nullptr;
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
    const int w = surface->w, h = surface->h;
    SDL_FreeSurface(surface);
    if (!texture) {
        ENG_LOGE("Renderer", "picture '%s' could not be made a texture: %s", fullPath.c_str(),
                 SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureScaleMode(texture, smooth_ ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    auto* t = new SdlTexture(this, texture, w, h, fullPath);
    t->autorelease();
    return t;
}

Texture* SdlRenderer::createTextTexture(const std::string& text, const std::string& fontPath,
                                        int sizePx, Color4B color, int wrapWidth) {
    if (text.empty()) return nullptr;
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
        TTF_Font* font = TTF_OpenFont(fontPath.c_str(), sizePx);
        if (!font) ENG_LOGE("Renderer", "font '%s' could not be opened: %s", fontPath.c_str(), TTF_GetError());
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
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
    const int w = surface->w, h = surface->h;
    SDL_FreeSurface(surface);
    if (!texture) {
        ENG_LOGE("Renderer", "text '%s' could not be made a texture: %s", text.c_str(), SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureScaleMode(texture, smooth_ ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    auto* t = new SdlTexture(this, texture, w, h, "");
    t->autorelease();
    return t;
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

    SDL_SetRenderDrawColor(renderer_, clearColor.r, clearColor.g, clearColor.b, clearColor.a);
    SDL_RenderClear(renderer_);
}

void SdlRenderer::drawTriangles(Texture* texture, const Vertex* vertices, int vertexCount,
                                const int* indices, int indexCount, BlendMode blend) {
    if (!vertices || vertexCount <= 0) return;
    SDL_Texture* handle = nullptr;
    if (texture) {
        handle = static_cast<SDL_Texture*>(texture->getHandle());
        if (!handle) return;  // sized only, or its renderer is gone: nothing to draw
    }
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

    if (handle != batchTexture_ || blend != batchBlend_) {
        flush();
        batchTexture_ = handle;
        batchBlend_ = blend;
    }
    appendGeometry(vertices, vertexCount, indexed ? indices : nullptr, count, mapping_, software_, vertices_,
                   indices_);
}

namespace {

// The software renderer draws two triangles that make an upright rectangle as a
// plain copy, which is many times faster than its triangle filler, but only when
// the pair comes as (top-left, top-right, bottom-right), (top-left, bottom-right,
// bottom-left); and such a copy shows the picture wrongly when the picture's axes
// are swapped (a sprite turned a quarter, a sheet frame stored turned and then
// mirrored). So upright rectangles are handed over in that order, and those with
// swapped axes as four triangles around the centre, which it fills as triangles.
void appendPair(const int pair[6], std::vector<SDL_Vertex>& vertices, std::vector<int>& indices) {
    int corner[4];
    int n = 0;
    bool upright = true;
    for (int k = 0; k < 6 && upright; ++k) {
        if (std::find(corner, corner + n, pair[k]) != corner + n) continue;
        upright = n < 4;
        if (upright) corner[n++] = pair[k];
    }
    upright = upright && n == 4;
    int at[4] = {-1, -1, -1, -1};  // top-left, top-right, bottom-right, bottom-left (output pixels)
    if (upright) {
        const SDL_Vertex* v[4];
        for (int k = 0; k < 4; ++k) v[k] = &vertices[static_cast<std::size_t>(corner[k])];
        float minX = v[0]->position.x, maxX = minX, minY = v[0]->position.y, maxY = minY;
        for (const SDL_Vertex* p : v) {
            minX = std::min(minX, p->position.x);
            maxX = std::max(maxX, p->position.x);
            minY = std::min(minY, p->position.y);
            maxY = std::max(maxY, p->position.y);
        }
        upright = minX < maxX && minY < maxY;
        for (int k = 0; upright && k < 4; ++k) {
            const SDL_FPoint p = v[k]->position;
            const bool left = p.x == minX, right = p.x == maxX, top = p.y == minY, bottom = p.y == maxY;
            const int slot = top ? (left ? 0 : 1) : (right ? 2 : 3);
            upright = (left || right) && (top || bottom) && at[slot] == -1;
            if (upright) at[slot] = corner[k];
        }
    }
    if (upright) {
        // the two triangles must share a diagonal, or they don't cover the rectangle
        int shared[3];
        int s = 0;
        for (int a = 0; a < 3; ++a)
            if (std::find(pair + 3, pair + 6, pair[a]) != pair + 6 && std::find(shared, shared + s, pair[a]) == shared + s)
                shared[s++] = pair[a];
        auto diagonal = [&](int p, int q) {
            return s == 2 && ((shared[0] == p && shared[1] == q) || (shared[0] == q && shared[1] == p));
        };
        upright = diagonal(at[0], at[2]) || diagonal(at[1], at[3]);
    }
    if (!upright) {
        indices.insert(indices.end(), pair, pair + 6);
        return;
    }
    const SDL_Vertex& tl = vertices[static_cast<std::size_t>(at[0])];
    const SDL_Vertex& tr = vertices[static_cast<std::size_t>(at[1])];
    if (tl.tex_coord.x != tr.tex_coord.x) {  // the picture's u runs along the top: axes as on screen
        indices.insert(indices.end(), {at[0], at[1], at[2], at[0], at[2], at[3]});
        return;
    }
    SDL_Vertex centre{};
    float rgba[4] = {0, 0, 0, 0};
    for (int k = 0; k < 4; ++k) {
        const SDL_Vertex& p = vertices[static_cast<std::size_t>(at[k])];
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
    const int mid = static_cast<int>(vertices.size());
    vertices.push_back(centre);
    for (int k = 0; k < 4; ++k) indices.insert(indices.end(), {mid, at[k], at[(k + 1) % 4]});
}

}  // namespace

void SdlRenderer::appendGeometry(const Vertex* in, int vertexCount, const int* triangleIndices, int indexCount,
                                 const Mapping& map, bool software, std::vector<SDL_Vertex>& vertices,
                                 std::vector<int>& indices) {
    const int base = static_cast<int>(vertices.size());
    for (int i = 0; i < vertexCount; ++i) {
        const Vertex& v = in[i];
        vertices.push_back(SDL_Vertex{{v.position.x * map.sx, (map.designHeight - v.position.y) * map.sy},
                                      {v.color.r, v.color.g, v.color.b, v.color.a},
                                      {v.uv.x, v.uv.y}});
    }
    for (int i = 0; i < indexCount; i += 6) {
        const int n = std::min(6, indexCount - i);
        int pair[6];
        for (int k = 0; k < n; ++k) pair[k] = base + (triangleIndices ? triangleIndices[i + k] : i + k);
        if (n == 6 && software)
            appendPair(pair, vertices, indices);
        else
            indices.insert(indices.end(), pair, pair + n);
    }
}

void SdlRenderer::flush() {
    if (indices_.empty()) return;
    const SDL_BlendMode mode = sdlBlend(batchBlend_);
    if (batchTexture_)
        SDL_SetTextureBlendMode(batchTexture_, mode);
    else
        SDL_SetRenderDrawBlendMode(renderer_, mode);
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
    flush();
    batchTexture_ = nullptr;
    callsLastFrame_ = calls_;
    SDL_RenderFlush(renderer_);
}

void SdlRenderer::present() {
    flush();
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
