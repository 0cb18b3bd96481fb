#include "fuzz/NullRenderer.h"

#include <algorithm>
#include <cstdint>
#include <fstream>

#include "fuzz/FuzzSupport.h"

namespace fuzz {

namespace {

class FakeTexture : public eng::Texture {
public:
    FakeTexture(int w, int h, const std::string& path) {
        width_ = w;
        height_ = h;
        path_ = path;
        handle_ = this;   // any non-null handle: the texture counts as decoded
    }
};

}  // namespace

eng::Texture* NullRenderer::createTexture(const std::string& fullPath) {
    unsigned char h[24] = {};
    std::ifstream in(fullPath, std::ios::binary);
    in.read(reinterpret_cast<char*>(h), sizeof h);
    if (in.gcount() != static_cast<std::streamsize>(sizeof h)) return nullptr;
    auto be32 = [&](int at) {
        return std::uint32_t(h[at]) << 24 | std::uint32_t(h[at + 1]) << 16 | std::uint32_t(h[at + 2]) << 8 |
               std::uint32_t(h[at + 3]);
    };
    auto side = [&](int at) { return static_cast<int>(std::min<std::uint32_t>(be32(at), 1u << 16)); };
    auto* t = new FakeTexture(side(16), side(20), fullPath);
    t->autorelease();
    return t;
}

eng::Texture* NullRenderer::createTextTexture(const std::string& text, const std::string& fontPath, int sizePx,
                                              eng::Color4B, int wrapWidth) {
    FUZZ_CHECK(sizePx > 0, "text asked for at a font size of " + std::to_string(sizePx) + " px");
    FUZZ_CHECK(wrapWidth >= 0, "text asked for with a wrap width of " + std::to_string(wrapWidth));
    if (text.empty()) return nullptr;
    const long line = std::min<long>(static_cast<long>(text.size()) * std::min(sizePx, 4096) / 2, 1L << 16);
    const int w = static_cast<int>(wrapWidth > 0 ? std::min<long>(line, wrapWidth) : line);
    const int rows = wrapWidth > 0 && w > 0 ? static_cast<int>(std::min<long>(line / std::max(w, 1) + 1, 64)) : 1;
    auto* t = new FakeTexture(std::max(w, 1), std::min(sizePx, 4096) * rows, fontPath);
    t->autorelease();
    return t;
}

void NullRenderer::drawTriangles(eng::Texture*, const eng::Vertex* vertices, int vertexCount, const int* indices,
                                 int indexCount, eng::BlendMode) {
    FUZZ_CHECK(vertexCount >= 0 && (vertexCount == 0 || vertices), "a draw with no vertex list");
    if (indices && indexCount > 0) {
        FUZZ_CHECK(indexCount % 3 == 0, "a draw with " + std::to_string(indexCount) + " indices");
        for (int i = 0; i < indexCount; ++i)
            FUZZ_CHECK(indices[i] >= 0 && indices[i] < vertexCount,
                       "index " + std::to_string(indices[i]) + " outside " + std::to_string(vertexCount) +
                           " vertices");
        triangles_ += indexCount / 3;
    } else {
        FUZZ_CHECK(vertexCount % 3 == 0, "a draw of " + std::to_string(vertexCount) + " vertices without indices");
        triangles_ += vertexCount / 3;
    }
}

}  // namespace fuzz
