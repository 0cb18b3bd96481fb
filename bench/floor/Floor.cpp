/*
 * Reads a text capture of drawn frames and replays it through SDL's software renderer into a
 * surface in memory. The parser turns each line into an item of the current frame and each texture
 * id into an index. The constructor then fills two arrays in that same index order, the textures
 * and whether each is opaque, so an item's index serves for both. Drawing walks a frame's items in
 * order, gathers turned pictures into a pending triangle batch, and takes cheaper copies where
 * blending can't change the result. The batch must be flushed before anything else is drawn, and
 * once more at the end.
 */
#include "bench/floor/Floor.h"

#include <SDL_image.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

namespace floorbench {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Leaves the output untouched for an unknown word, so the caller can name that word in its error.
bool readBlend(const std::string& word, SDL_BlendMode* out) {
    if (word == "blend") *out = SDL_BLENDMODE_BLEND;
    else if (word == "add") *out = SDL_BLENDMODE_ADD;
    else return false;
    return true;
}

// Read as ints because extracting into a Uint8 would take one character: "255" would give the code
// of '2'.
bool readColor(std::istream& in, SDL_Color* c) {
    int r, g, b, a;
    if (!(in >> r >> g >> b >> a)) return false;
    *c = SDL_Color{Uint8(r), Uint8(g), Uint8(b), Uint8(a)};
    return true;
}

}  // namespace

// Builds into a local capture and moves it out only at the end, so a failed load leaves the
// caller's capture as it was. Errors carry the path and the line number.
bool load(const std::string& path, const std::string& assets, Capture* out, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        *error = path + ": can't be read";
        return false;
    }
    // Pictures of kind "png" are found beside the capture: "runs/a.txt" gives "runs", and a bare
    // "a.txt" gives ".".
    const std::string dir = path.find('/') == std::string::npos ? "." : path.substr(0, path.rfind('/'));
    Capture c;
    std::map<int, int> ids;   // the file's texture ids to indices
    std::string line;
    int number = 0;
    Frame* frame = nullptr;
    auto fail = [&](const std::string& why) {
        *error = path + ":" + std::to_string(number) + ": " + why;
        return false;
    };
    while (std::getline(in, line)) {
        ++number;
        std::istringstream words(line);
        std::string verb;
        // Blank lines are skipped but still counted, so the reported numbers match the file.
        if (!(words >> verb)) continue;
        if (number == 1) {
            int version = 0;
            if (verb != "purrdash-capture" || !(words >> version) || version != 1) return fail("not a capture");
            continue;
        }
        if (verb == "output") {
            if (!(words >> c.width >> c.height) || c.width <= 0 || c.height <= 0) return fail("bad output size");
        } else if (verb == "texture") {
            int id;
            std::string kind, name;
            if (!(words >> id >> kind >> name)) return fail("bad texture");
            // An id declared again points to the newer texture from here on; items already read
            // keep the index they stored.
            ids[id] = int(c.textures.size());
            c.textures.push_back(kind == "asset" ? assets + "/" + name : kind == "png" ? dir + "/" + name : name);
        } else if (verb == "frame") {
            c.frames.emplace_back();
            // Taken again after each emplace_back, since growing the vector may move the frames
            // and leave an older pointer dangling.
            frame = &c.frames.back();
            if (!(words >> frame->number >> frame->drawUs >> frame->set)) return fail("bad frame");
        } else if (verb == "end") {
            // With no current frame, drawing lines are refused until the next "frame".
            frame = nullptr;
        } else if (!frame) {
            return fail("'" + verb + "' outside a frame");
        } else if (verb == "clear") {
            if (!readColor(words, &frame->clear)) return fail("bad clear");
        } else {
            Item item;
            std::string blend;
            int tex = 0;
            if (verb == "quad") {
                int mirrored = 0;
                item.kind = Item::Quad;
                float sx, sy, sw, sh;
                if (!(words >> tex >> blend >> sx >> sy >> sw >> sh >> item.dst.x >> item.dst.y >> item.dst.w >>
                      item.dst.h >> item.angle >> mirrored) ||
                    !readColor(words, &item.color))
                    return fail("bad quad");
                // SDL's source rectangle holds whole pixels, so it is rounded here, while the
                // destination keeps its fractions.
                item.src = SDL_Rect{int(std::lround(sx)), int(std::lround(sy)), int(std::lround(sw)), int(std::lround(sh))};
                item.dst.x -= item.dst.w / 2;   // the file gives the centre
                item.dst.y -= item.dst.h / 2;
                item.mirrored = mirrored != 0;
            } else if (verb == "fill") {
                item.kind = Item::Fill;
                if (!(words >> blend >> item.dst.x >> item.dst.y >> item.dst.w >> item.dst.h >> item.angle) ||
                    !readColor(words, &item.color))
                    return fail("bad fill");
                item.dst.x -= item.dst.w / 2;
                item.dst.y -= item.dst.h / 2;
            } else if (verb == "tris") {
                item.kind = Item::Tris;
                int n = 0;
                // The vertices are drawn without indices, three in a row to a triangle, so the
                // count must divide by 3.
                if (!(words >> tex >> blend >> n) || n < 0 || n % 3) return fail("bad tris");
                item.vertices.resize(std::size_t(n));
                for (SDL_Vertex& v : item.vertices) {
                    SDL_Color col;
                    if (!(words >> v.position.x >> v.position.y >> v.tex_coord.x >> v.tex_coord.y) ||
                        !readColor(words, &col))
                        return fail("bad tris vertex");
                    v.color = col;
                }
            } else {
                return fail("unknown item '" + verb + "'");
            }
            if (!readBlend(blend, &item.blend)) return fail("unknown blend '" + blend + "'");
            // Checked before the lookup below: operator[] would insert a missing id with index 0,
            // which is the first texture. Id 0 stands for no texture and becomes -1.
            if (tex != 0 && !ids.count(tex)) return fail("unknown texture " + std::to_string(tex));
            item.texture = tex ? ids[tex] : -1;
            frame->items.push_back(std::move(item));
        }
    }
    if (c.width == 0 || c.frames.empty()) {
        // Steps past the last line read, so the error points at the end of the file.
        ++number;
        return fail("no output size or no frame");
    }
    *out = std::move(c);
    return true;
}

Floor::Floor(const Capture& capture) : capture_(capture) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, capture.width, capture.height, 32, SDL_PIXELFORMAT_XRGB8888);
    if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!renderer_) {
        error_ = std::string("no software renderer: ") + SDL_GetError();
        return;
    }
    for (const std::string& file : capture.textures) {
        SDL_Surface* picture = IMG_Load(file.c_str());
        SDL_Texture* texture = nullptr;
        bool opaque = false;
        if (picture) {
            // A palette picture has no alpha mask either, yet its palette can hold transparent
            // colours, so it isn't counted as opaque.
            opaque = picture->format->Amask == 0 && !SDL_ISPIXELFORMAT_INDEXED(picture->format->format);
            SDL_Surface* laid = SDL_ConvertSurfaceFormat(picture, opaque ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888, 0);
            texture = SDL_CreateTextureFromSurface(renderer_, laid ? laid : picture);
            SDL_FreeSurface(laid);
            SDL_FreeSurface(picture);
        }
        // Keeps the first error only; the loop goes on to the other pictures.
        if (!texture && error_.empty()) error_ = file + ": " + IMG_GetError();
        // Pushed even when null, to keep the indices in step with the capture's texture list.
        textures_.push_back(texture);
        opaque_.push_back(opaque);
    }
}

// The order matters: destroying a renderer frees its textures too, so they go first, and the
// surface it draws into goes last.
Floor::~Floor() {
    for (SDL_Texture* t : textures_)
        if (t) SDL_DestroyTexture(t);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
}

// Draws the pending batch in one call; with nothing pending it does nothing.
void Floor::flushTriangles() {
    if (indices_.empty()) return;
    SDL_SetTextureColorMod(batchTexture_, 255, 255, 255);
    SDL_SetTextureAlphaMod(batchTexture_, 255);
    // Set again at each flush because a plain copy of the same texture may have left it at
    // SDL_BLENDMODE_NONE.
    SDL_SetTextureBlendMode(batchTexture_, batchBlend_);
    SDL_RenderGeometry(renderer_, batchTexture_, vertices_.data(), int(vertices_.size()), indices_.data(),
                       int(indices_.size()));
    vertices_.clear();
    indices_.clear();
}

void Floor::draw(const Frame& frame) {
    // The clear, unless opaque upright pictures at the frame's start cover every row.
    int row = 0;
    // Follows how far down the covered rows reach. On a 960-high output, full-width pictures 480
    // high at y 0 and 480 take the row to 480, then 960, and the clear is skipped. The first item
    // that doesn't fit ends the search.
    for (const Item& it : frame.items) {
        const bool opaqueCopy = it.kind == Item::Quad && it.texture >= 0 && opaque_[std::size_t(it.texture)] &&
                                it.angle == 0 && !it.mirrored && it.color.a == 255 && it.blend == SDL_BLENDMODE_BLEND;
        if (!opaqueCopy || it.dst.x > 0.5f || it.dst.x + it.dst.w < float(capture_.width) - 0.5f ||
            it.dst.y > float(row) + 0.5f)
            break;
        // The max keeps a shorter picture lying over covered rows from moving the row back up.
        row = std::max(row, int(std::lround(it.dst.y + it.dst.h)));
    }
    if (row < capture_.height) {
        SDL_SetRenderDrawColor(renderer_, frame.clear.r, frame.clear.g, frame.clear.b, frame.clear.a);
        SDL_RenderClear(renderer_);
    }
    for (const Item& it : frame.items) {
        SDL_Texture* texture = it.texture >= 0 ? textures_[std::size_t(it.texture)] : nullptr;
        if (it.texture >= 0 && !texture) continue;   // not loaded: told when made
        // The remainder brings whole turns back to zero, so 360 counts as upright. 180 is turned
        // but also a quarter turn, and takes the copy path below.
        const bool turned = std::fabs(std::remainder(it.angle, 360.0)) > 1e-3;
        const bool quarter = std::fabs(std::remainder(it.angle, 90.0)) < 1e-3;
        if (it.kind == Item::Quad && turned && !quarter) {
            // two triangles, batched with the turned pictures of the same texture before it
            if (texture != batchTexture_ || it.blend != batchBlend_) flushTriangles();
            // Changed only after the flush above, which still draws with the old texture and
            // blend.
            batchTexture_ = texture;
            batchBlend_ = it.blend;
            int tw = 0, th = 0;
            SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
            const double a = it.angle * kPi / 180, cs = std::cos(a), sn = std::sin(a);
            const double cx = it.dst.x + it.dst.w / 2, cy = it.dst.y + it.dst.h / 2;
            const float u0 = float(it.src.x) / float(tw), u1 = float(it.src.x + it.src.w) / float(tw);
            const float v0 = float(it.src.y) / float(th), v1 = float(it.src.y + it.src.h) / float(th);
            const double hx[4] = {-it.dst.w / 2.0, it.dst.w / 2.0, it.dst.w / 2.0, -it.dst.w / 2.0};
            const double hy[4] = {-it.dst.h / 2.0, -it.dst.h / 2.0, it.dst.h / 2.0, it.dst.h / 2.0};
            // Mirroring swaps the left and right texture coordinates and leaves the corners where
            // they are.
            const float us[4] = {it.mirrored ? u1 : u0, it.mirrored ? u0 : u1, it.mirrored ? u0 : u1, it.mirrored ? u1 : u0};
            const float vs[4] = {v0, v0, v1, v1};
            // Indices count from the start of the batch: a second picture has base 4 and adds 4,
            // 5, 6, 4, 6, 7.
            const int base = int(vertices_.size());
            // Turns each corner about the centre. With y pointing down, a positive angle is
            // clockwise: at 30 degrees the offset (10, 0) becomes about (8.66, 5).
            for (int k = 0; k < 4; ++k)
                vertices_.push_back(SDL_Vertex{{float(cx + hx[k] * cs - hy[k] * sn), float(cy + hx[k] * sn + hy[k] * cs)},
                                               it.color,
                                               {us[k], vs[k]}});
            for (int k : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + k);
            continue;
        }
        // Whatever comes next must land on top of the turned pictures before it, so they are drawn
        // first.
        flushTriangles();
        if (it.kind == Item::Tris) {
            if (texture) {
                SDL_SetTextureColorMod(texture, 255, 255, 255);
                SDL_SetTextureAlphaMod(texture, 255);
                SDL_SetTextureBlendMode(texture, it.blend);
            } else {
                SDL_SetRenderDrawBlendMode(renderer_, it.blend);
            }
            SDL_RenderGeometry(renderer_, texture, it.vertices.data(), int(it.vertices.size()), nullptr, 0);
        } else if (it.kind == Item::Fill) {
            // At full alpha, blending gives the source colour itself, so a plain overwrite yields
            // the same pixels without reading the destination.
            const bool opaque = it.color.a == 255 && it.blend == SDL_BLENDMODE_BLEND;
            SDL_SetRenderDrawBlendMode(renderer_, opaque ? SDL_BLENDMODE_NONE : it.blend);
            SDL_SetRenderDrawColor(renderer_, it.color.r, it.color.g, it.color.b, it.color.a);
            SDL_RenderFillRectF(renderer_, &it.dst);
        } else {
            const bool plainOpaque = opaque_[std::size_t(it.texture)] && it.color.a == 255 && it.blend == SDL_BLENDMODE_BLEND;
            SDL_SetTextureBlendMode(texture, plainOpaque ? SDL_BLENDMODE_NONE : it.blend);
            SDL_SetTextureColorMod(texture, it.color.r, it.color.g, it.color.b);
            SDL_SetTextureAlphaMod(texture, it.color.a);
            if (turned || it.mirrored) {
                // The null centre means the middle of the destination, the same pivot as the
                // triangles above use.
                SDL_RenderCopyExF(renderer_, texture, &it.src, &it.dst, it.angle, nullptr,
                                  it.mirrored ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
            } else if (std::fabs(it.dst.w - float(it.src.w)) < 0.01f && std::fabs(it.dst.h - float(it.src.h)) < 0.01f) {
                // at its size: on whole pixels, a straight blit
                const SDL_Rect at{int(std::floor(it.dst.x + 0.5f)), int(std::floor(it.dst.y + 0.5f)), it.src.w, it.src.h};
                // Adding a half and taking the floor rounds halves the same way on both sides of
                // zero: 10.5 goes to 11 and -0.5 to 0, where lround would give -1.
                SDL_RenderCopy(renderer_, texture, &it.src, &at);
            } else {
                SDL_RenderCopyF(renderer_, texture, &it.src, &it.dst);
            }
        }
    }
    // Draws turned pictures that ended the frame, so no batch carries over into the next one.
    flushTriangles();
    // SDL may queue its commands; this runs them, so the pixels are in the surface on return.
    SDL_RenderFlush(renderer_);
}

}  // namespace floorbench
