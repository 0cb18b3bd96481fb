/*
 * Turns the draws of chosen frames into text lines while the run goes on, and writes the chosen
 * frames out at the end. After each frame add() records the drawing time and, if the frame is
 * among the slowest so far or falls on a sampling step, has convert() describe it at once from the
 * renderer's last-frame log. convert() numbers textures through textureId(), whose table is shared
 * by all frames. close() finds the median time, picks the sample nearest to it and writes only the
 * textures that the written frames use.
 */
#include "desktop/FrameCapture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "engine/files/FileUtils.h"
#include "engine/platform/sdl/SdlRenderer.h"
#include "engine/scene/Director.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

const char* blendName(eng::BlendMode b) { return b == eng::BlendMode::Additive ? "add" : "blend"; }

std::string fmt(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    std::string s = buf;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
}

}  // namespace

bool FrameCapture::open(const std::string& path, unsigned long frames, std::string* error) {
    // Opening for writing and closing again makes a bad path fail before the run instead of after
    // it; a file already there is emptied by this. path_ is set only once this has worked, and
    // isOpen() depends on it.
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) {
        *error = "--capture-frames '" + path + "' can't be written";
        return false;
    }
    std::fclose(f);
    path_ = path;
    if (frames > 0) {
        // One per cent rounded up: 1200 frames keep 12, 50 frames keep 1.
        keep_ = std::max<std::size_t>(1, (frames + 99) / 100);
        // 1200 frames give a step of 3, so about 400 samples. Below 400 frames the division gives
        // 0, and raising it to 1 also keeps the modulo in add() from dividing by zero.
        sampleEvery_ = std::max<unsigned long>(1, frames / 400);
    }
    return true;
}

void FrameCapture::add(const eng::FrameTimes& times, const eng::SdlRenderer& renderer) {
    // A frame without drawing time counts neither for the median nor as a candidate.
    if (!isOpen() || times.drawSeconds <= 0) return;
    const double us = times.drawSeconds * 1e6;
    drawUs_.push_back(us);
    // The front of the heap is the fastest of the kept frames, so one comparison decides whether a
    // new frame gets in; on a tie the earlier frame stays. keep_ is at least 1, so front() is
    // never read from an empty vector.
    if (slowest_.size() < keep_ || us > slowest_.front().drawUs) {
        slowest_.push_back(convert(times, renderer));
        // The comparison is "greater", which turns the standard max-heap into a min-heap.
        // push_heap and pop_heap must use the same one, or the front is no longer the fastest.
        std::push_heap(slowest_.begin(), slowest_.end(), [](const Frame& a, const Frame& b) { return a.drawUs > b.drawUs; });
        if (slowest_.size() > keep_) {
            std::pop_heap(slowest_.begin(), slowest_.end(), [](const Frame& a, const Frame& b) { return a.drawUs > b.drawUs; });
            slowest_.pop_back();
        }
    }
    // Independent of the heap, so a slow frame on a sampling step is converted twice; its textures
    // keep their ids the second time.
    if (times.frame % sampleEvery_ == 0) samples_.push_back(convert(times, renderer));
}

// Ids count from 1 in the order textures are first met, which leaves 0 for "no texture". The line
// is settled at that first meeting and reused for every later frame.
int FrameCapture::textureId(std::uint64_t number, const eng::SdlRenderer& renderer) {
    auto found = textures_.find(number);
    if (found != textures_.end()) return found->second.id;
    TextureInfo info;
    info.id = int(textures_.size()) + 1;
    eng::Texture* t = renderer.findTexture(number);
    // The conditional yields a temporary string, which the const reference keeps alive until the
    // function returns.
    const std::string& path = t ? t->getPath() : std::string();
    const std::string root = eng::FileUtils::getInstance().getAssetRoot();
    const std::string id = std::to_string(info.id);
    if (!t) {
        info.line = "texture " + id + " file -";   // gone before the frame was written down
    } else if (path.empty()) {
        // The pixels are written only in close(), so the reference held here keeps the texture
        // until then.
        info.text = t;
        info.line = "texture " + id + " png text-" + id + ".png";
    } else if (!root.empty() && path.compare(0, root.size(), root) == 0 && path.size() > root.size() + 1) {
        // With the root "/a/assets", "/a/assets/img/x.png" becomes "img/x.png"; the slash is
        // skipped only when the root does not end in one itself.
        info.line = "texture " + id + " asset " + path.substr(root.size() + (path[root.size()] == '/' ? 1 : 0));
    } else {
        info.line = "texture " + id + " file " + path;
    }
    return textures_.emplace(number, std::move(info)).first->second.id;
}

// The frame's draws as items: a quad (the engine's corners bottom-left, bottom-right,
// top-right, top-left, as triangles a b c, a c d) of one colour that is a rectangle on
// screen is a quad item, anything else triangles.
FrameCapture::Frame FrameCapture::convert(const eng::FrameTimes& times, const eng::SdlRenderer& renderer) {
    Frame out;
    out.number = times.frame;
    out.drawUs = times.drawSeconds * 1e6;
    const eng::DrawLog& log = renderer.getLastFrameDraws();
    const eng::SdlRenderer::Mapping& map = renderer.getMapping();
    // Set anew by each conversion, so the file's output line gives the size at the last frame
    // converted.
    outputW_ = int(std::lround(eng::Director::getInstance().getVisibleSize().width * map.sx));
    outputH_ = int(std::lround(map.designHeight * map.sy));
    std::set<int> used;
    std::string& items = out.items;
    for (std::size_t i = 0; i < log.size(); ++i) {
        const eng::Vertex* v = log.vertices(i);
        // May be null: the vertices are then taken in order, three to a triangle.
        const int* idx = log.indices(i);
        const int n = log.indexCount(i);
        eng::Texture* t = log.texture(i) ? renderer.findTexture(log.texture(i)) : nullptr;
        const int tex = log.texture(i) ? textureId(log.texture(i), renderer) : 0;
        if (tex) used.insert(tex);
        const char* blend = blendName(log.blend(i));
        // The engine's y runs up and the output's down: with a design height of 320 and a scale of
        // 2, y 300 lands at 40.
        auto px = [&](const eng::Vertex& p) { return std::pair<double, double>{p.position.x * map.sx, (map.designHeight - p.position.y) * map.sy}; };
        // Gathered apart from the items because the vertex count has to stand before the vertices
        // on the line.
        std::string tris;
        int trisCount = 0;
        for (int k = 0; k + 2 < n; k += 3) {
            const int a = idx ? idx[k] : k, b = idx ? idx[k + 1] : k + 1, c = idx ? idx[k + 2] : k + 2;
            const bool quad = k + 5 < n && idx && idx[k + 3] == a && idx[k + 4] == c;
            if (quad) {
                const int d = idx[k + 5];
                const eng::Vertex* q[4] = {&v[a], &v[b], &v[c], &v[d]};
                // A quad or fill line has room for one colour only, so corners that differ send
                // the pair to the triangles.
                bool one = true;
                for (const eng::Vertex* p : q)
                    one = one && p->color.r == q[0]->color.r && p->color.g == q[0]->color.g && p->color.b == q[0]->color.b &&
                          p->color.a == q[0]->color.a;
                // screen corners of the texture's top-left, top-right and bottom-left texels
                // (for a fill: of the rectangle's top-left, top-right, bottom-left)
                int tl = 0;
                // The texture's top-left has the smallest u + v. The small margin keeps rounding
                // noise from moving the choice to a later corner.
                for (int m = 1; m < 4; ++m)
                    if (q[m]->uv.x + q[m]->uv.y < q[tl]->uv.x + q[tl]->uv.y - 1e-7f) tl = m;
                // Neighbours around the ring of corners; the one opposite is (tl + 2) % 4.
                const int next = (tl + 1) % 4, prev = (tl + 3) % 4;
                // along u from tl is the corner whose v is tl's
                const bool nextAlongU = std::fabs(q[next]->uv.y - q[tl]->uv.y) < std::fabs(q[prev]->uv.y - q[tl]->uv.y);
                // For an upright picture with corners in the engine's order, tl is 3, next is 0 (v
                // 1) and prev is 2 (v 0, like tl), so tr becomes 2 and bl 0.
                int tr = nextAlongU ? next : prev, bl = nextAlongU ? prev : next;
                if (!t) {   // a fill: its own top-left on screen
                    tl = 0;
                    double best = 1e30;
                    for (int m = 0; m < 4; ++m) {
                        const auto [x, y] = px(*q[m]);
                        if (x + y < best) best = x + y, tl = m;
                    }
                    tr = (tl + 1) % 4;
                    bl = (tl + 3) % 4;
                    // The neighbour higher on screen becomes the top-right. This only decides
                    // which side is called the width; the area filled is the same either way.
                    if (px(*q[tr]).second > px(*q[bl]).second) std::swap(tr, bl);
                }
                const auto [x0, y0] = px(*q[tl]);
                const auto [x1, y1] = px(*q[tr]);
                const auto [x2, y2] = px(*q[bl]);
                const auto [x3, y3] = px(*q[(tl + 2) % 4]);
                const double ex = x1 - x0, ey = y1 - y0, fx = x2 - x0, fy = y2 - y0;
                const double w = std::hypot(ex, ey), h = std::hypot(fx, fy);
                // Both diagonals have the same midpoint, to a hundredth of a pixel in the sums.
                const bool parallelogram = std::fabs(x0 + x3 - x1 - x2) < 0.01 && std::fabs(y0 + y3 - y1 - y2) < 0.01;
                // The sides' dot product is nearly zero, which allows about 0.06 degrees off a
                // right angle. Collapsed quads are refused, as they have no angle to measure.
                const bool rectangle = w > 0 && h > 0 && std::fabs(ex * fx + ey * fy) < 1e-3 * w * h;
                if (one && parallelogram && rectangle) {
                    // With y down, the cross product of the top and left sides is positive for an
                    // unmirrored picture. Mirrored left to right, the top side points to -x;
                    // negating it gives angle 0 with the flip set instead of 180. A top-to-bottom
                    // mirror comes out as the flip plus half a turn.
                    const bool mirrored = ex * fy - ey * fx < 0;
                    const double angle = std::atan2(mirrored ? -ey : ey, mirrored ? -ex : ex) * 180 / kPi;
                    const double cx = (x0 + x3) / 2, cy = (y0 + y3) / 2;
                    const eng::Color4B& col = q[0]->color;
                    const std::string colour = std::to_string(col.r) + " " + std::to_string(col.g) + " " +
                                               std::to_string(col.b) + " " + std::to_string(col.a);
                    if (!t) {
                        items += std::string("fill ") + blend + " " + fmt(cx) + " " + fmt(cy) + " " + fmt(w) + " " +
                                 fmt(h) + " " + fmt(angle) + " " + colour + "\n";
                    } else {
                        const double tw = t->getWidth(), th = t->getHeight();
                        // Texture coordinates to texels: u from 0.25 to 0.5 on a width of 256
                        // starts at 64 and is 64 wide.
                        const double su = std::min({q[0]->uv.x, q[1]->uv.x, q[2]->uv.x, q[3]->uv.x}) * tw;
                        const double sv = std::min({q[0]->uv.y, q[1]->uv.y, q[2]->uv.y, q[3]->uv.y}) * th;
                        const double su1 = std::max({q[0]->uv.x, q[1]->uv.x, q[2]->uv.x, q[3]->uv.x}) * tw;
                        const double sv1 = std::max({q[0]->uv.y, q[1]->uv.y, q[2]->uv.y, q[3]->uv.y}) * th;
                        items += "quad " + std::to_string(tex) + " " + blend + " " + fmt(su) + " " + fmt(sv) + " " +
                                 fmt(su1 - su) + " " + fmt(sv1 - sv) + " " + fmt(cx) + " " + fmt(cy) + " " + fmt(w) +
                                 " " + fmt(h) + " " + fmt(angle) + " " + (mirrored ? "1 " : "0 ") + colour + "\n";
                    }
                    // Together with the loop's own step this passes all six indices of the pair.
                    k += 3;
                    continue;
                }
            }
            // Only a b c is written here, even when a pair was refused above; its second triangle
            // comes round on the next pass.
            for (int m : {a, b, c}) {
                const auto [x, y] = px(v[m]);
                tris += " " + fmt(x) + " " + fmt(y) + " " + fmt(v[m].uv.x) + " " + fmt(v[m].uv.y) + " " +
                        std::to_string(v[m].color.r) + " " + std::to_string(v[m].color.g) + " " +
                        std::to_string(v[m].color.b) + " " + std::to_string(v[m].color.a);
            }
            trisCount += 3;
        }
        if (trisCount)
            items += "tris " + std::to_string(tex) + " " + blend + " " + std::to_string(trisCount) + tris + "\n";
    }
    out.textures.assign(used.begin(), used.end());
    return out;
}

bool FrameCapture::close(const eng::SdlRenderer& renderer, std::string* error) {
    if (!isOpen()) return true;
    const std::string path = path_;
    // Cleared before anything can fail, so add() ignores later frames and a second close() returns
    // true without writing.
    path_.clear();
    if (drawUs_.empty()) {
        *error = "--capture-frames: no frame was drawn";
        return false;
    }
    std::vector<double> sorted = drawUs_;
    std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(sorted.size() / 2), sorted.end());
    // For an even count this is the upper of the two middle values: 10, 20, 30, 40 give 30.
    const double median = sorted[sorted.size() / 2];
    // Stays null when no frame fell on a sampling step; no median frame is written then.
    const Frame* mid = nullptr;
    for (const Frame& f : samples_)
        if (!mid || std::fabs(f.drawUs - median) < std::fabs(mid->drawUs - median)) mid = &f;
    // Pointers into slowest_, valid because it does not change before the clear() at the end. The
    // heap's own order is not the run's, hence the sort.
    std::vector<const Frame*> top;
    for (const Frame& f : slowest_) top.push_back(&f);
    std::sort(top.begin(), top.end(), [](const Frame* a, const Frame* b) { return a->number < b->number; });

    std::set<int> used;
    for (const Frame* f : top) used.insert(f->textures.begin(), f->textures.end());
    if (mid) used.insert(mid->textures.begin(), mid->textures.end());

    std::FILE* out = std::fopen(path.c_str(), "w");
    if (!out) {
        *error = "--capture-frames '" + path + "' can't be written";
        return false;
    }
    // "out/run.txt" gives "out", a bare file name gives ".".
    const std::string dir = path.find('/') == std::string::npos ? "." : path.substr(0, path.rfind('/'));
    std::fprintf(out, "purrdash-capture 1\noutput %d %d\n", outputW_, outputH_);
    bool ok = true;
    for (auto& [number, info] : textures_) {
        if (!used.count(info.id)) continue;
        std::fprintf(out, "%s\n", info.line.c_str());
        if (info.text) {
            std::string why;
            // The name must match the one textureId() put in the texture's line. A failed picture
            // makes the result false, but the rest of the file is still written.
            if (!renderer.savePicture(info.text.get(), dir + "/text-" + std::to_string(info.id) + ".png", &why)) {
                *error = "--capture-frames: a text's picture: " + why;
                ok = false;
            }
        }
    }
    auto write = [&](const Frame& f, const char* set) {
        std::fprintf(out, "frame %lu %.0f %s\nclear 0 0 0 255\n%send\n", f.number, f.drawUs, set, f.items.c_str());
    };
    if (mid) write(*mid, "median");
    for (const Frame* f : top) write(*f, "top");
    // fclose stands first so that it runs even after a failed picture; it also flushes the buffer,
    // where a full disk may first show.
    ok = std::fclose(out) == 0 && ok;
    if (!ok && error->empty()) *error = "--capture-frames '" + path + "' could not be written whole";
    // Dropping the table also releases the text textures held since textureId().
    textures_.clear();
    slowest_.clear();
    samples_.clear();
    return ok;
}
