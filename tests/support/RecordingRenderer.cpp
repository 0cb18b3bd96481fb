#include "tests/support/RecordingRenderer.h"

#include <cstdint>
#include <filesystem>
#include <fstream>

namespace {

class RecordedTexture : public eng::Texture {
public:
    RecordedTexture(int w, int h, const std::string& path) {
        width_ = w;
        height_ = h;
        path_ = path;
        handle_ = this;   // a decoded picture, as far as the drawing code can tell
    }
};

}  // namespace

eng::Texture* RecordingRenderer::createTexture(const std::string& fullPath) {
    // Width and height stand in the IHDR chunk, the first chunk of every PNG.
    unsigned char h[24] = {};
    std::ifstream in(fullPath, std::ios::binary);
    in.read(reinterpret_cast<char*>(h), sizeof h);
    if (in.gcount() != sizeof h || h[1] != 'P' || h[2] != 'N' || h[3] != 'G') return nullptr;
    auto be32 = [&](int at) {
        return static_cast<int>(std::uint32_t(h[at]) << 24 | std::uint32_t(h[at + 1]) << 16 |
                                std::uint32_t(h[at + 2]) << 8 | std::uint32_t(h[at + 3]));
    };
    auto* t = new RecordedTexture(be32(16), be32(20), fullPath);
    t->autorelease();
    return t;
}

void RecordingRenderer::beginFrame(eng::Color4B) {
    draws.clear();
    ++frames;
}

void RecordingRenderer::drawTriangles(eng::Texture* texture, const eng::Vertex* vertices, int vertexCount,
                                      const int* indices, int indexCount, eng::BlendMode blend) {
    draws.push_back({texture, std::vector<eng::Vertex>(vertices, vertices + vertexCount),
                     indices ? std::vector<int>(indices, indices + indexCount) : std::vector<int>(), blend});
}

std::vector<std::string> RecordingRenderer::pictures() const {
    std::vector<std::string> names;
    for (const Draw& d : draws)
        names.push_back(d.texture ? std::filesystem::path(d.texture->getPath()).filename().string() : "");
    return names;
}
