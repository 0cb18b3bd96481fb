// A renderer that records what it is asked to draw instead of drawing it, for tests
// of what nodes draw (no platform, no SDL renderer).
#pragma once

#include <string>
#include <vector>

#include "engine/render/Renderer.h"

// Records every draw call since the last beginFrame. Textures look decoded to the
// drawing code and take their size from the file's PNG header (nullptr for a file that
// is not a PNG); text textures are never made.
class RecordingRenderer : public eng::Renderer {
public:
    struct Draw {
        eng::Texture* texture;                 // nullptr: a fill
        std::vector<eng::Vertex> vertices;     // as given (a quad: bottom-left, bottom-right, top-right, top-left)
        std::vector<int> indices;              // as given; empty without indices
        eng::BlendMode blend;
    };

    eng::Texture* createTexture(const std::string& fullPath) override;
    eng::Texture* createTextTexture(const std::string&, const std::string&, int, eng::Color4B, int) override {
        return nullptr;
    }
    void beginFrame(eng::Color4B) override;
    void drawTriangles(eng::Texture* texture, const eng::Vertex* vertices, int vertexCount, const int* indices,
                       int indexCount, eng::BlendMode blend) override;
    void endFrame() override {}

    // The file name of each draw's picture, in order ("" for a fill).
    std::vector<std::string> pictures() const;

    std::vector<Draw> draws;
    int frames = 0;                            // beginFrame calls
};
