// Shared pieces of the widget and layout tests: a fresh engine with an empty asset
// root in a temp folder (pictures and layouts are written there by the tests), and
// a renderer that records the quads it is asked to draw.
#pragma once

#include <string>
#include <vector>

#include "engine/render/Renderer.h"
#include "tests/support/EngineFixture.h"

// Records every draw call; textures are sized from the PNG header of the file.
class RecordingRenderer : public eng::Renderer {
public:
    struct Draw {
        eng::Texture* texture;
        std::vector<eng::Vertex> vertices;   // as given (a quad: bottom-left, bottom-right, top-right, top-left)
    };

    eng::Texture* createTexture(const std::string& fullPath) override;
    eng::Texture* createTextTexture(const std::string&, const std::string&, int, eng::Color4B, int) override {
        return nullptr;
    }
    void beginFrame(eng::Color4B) override { draws.clear(); }
    void drawTriangles(eng::Texture* texture, const eng::Vertex* vertices, int vertexCount, const int*, int,
                       eng::BlendMode) override {
        draws.push_back({texture, std::vector<eng::Vertex>(vertices, vertices + vertexCount)});
    }
    void endFrame() override {}

    std::vector<Draw> draws;
};

class UiTest : public EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a w × h PNG into the asset root.
    void writePng(const std::string& name, int w, int h);
    void writeFile(const std::string& name, const std::string& text);
    // Registers a sheet frame of "sheet.png" (which the test writes) under `name`.
    void addFrame(const std::string& name, eng::Rect rect, bool rotated, eng::Vec2 offset, eng::Size original);
    // Draws `node` alone (as the child of nothing) with the recording renderer.
    const std::vector<RecordingRenderer::Draw>& drawAlone(eng::Node* node);

    std::string root_;
    RecordingRenderer recorder_;
};

// Depth-first, parent before children: the first node with that name.
eng::Node* findByName(eng::Node* root, const std::string& name);
