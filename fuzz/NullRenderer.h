// A renderer that draws nothing and checks every draw call it gets: the index list
// stays inside the vertex list and makes whole triangles. Pictures are sized from
// their PNG header; text textures are sized from the text and the font size, so the
// widgets that lay themselves out by their text get a real size.
#pragma once

#include <string>

#include "engine/render/Renderer.h"

namespace fuzz {

class NullRenderer : public eng::Renderer {
public:
    eng::Texture* createTexture(const std::string& fullPath) override;
    eng::Texture* createTextTexture(const std::string& text, const std::string& fontPath, int sizePx,
                                    eng::Color4B color, int wrapWidth) override;
    void beginFrame(eng::Color4B) override {}
    void drawTriangles(eng::Texture* texture, const eng::Vertex* vertices, int vertexCount,
                       const int* indices, int indexCount, eng::BlendMode blend) override;
    void endFrame() override {}

    long triangles() const { return triangles_; }   // drawn since the renderer was made

private:
    long triangles_ = 0;
};

}  // namespace fuzz
