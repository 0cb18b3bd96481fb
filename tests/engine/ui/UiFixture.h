// Shared pieces of the widget and layout tests: a fresh engine with an empty asset
// root in a temp folder (pictures and layouts are written there by the tests), and
// a renderer that records the quads it is asked to draw.
#pragma once

#include <string>
#include <vector>

#include "engine/render/Renderer.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/RecordingRenderer.h"
#include "tests/support/TestFiles.h"

class UiTest : public EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a w × h PNG of one colour into the asset root.
    void writePng(const std::string& name, int w, int h);
    void writeFile(const std::string& name, const std::string& text) { assets_.write(name, text); }
    // Registers a sheet frame of "sheet.png" (which the test writes) under `name`.
    void addFrame(const std::string& name, eng::Rect rect, bool rotated, eng::Vec2 offset, eng::Size original);
    // Draws `node` alone (as the child of nothing) with the recording renderer.
    const std::vector<RecordingRenderer::Draw>& drawAlone(eng::Node* node);

    TempAssetRoot assets_{"ui"};
    RecordingRenderer recorder_;
};

// Depth-first, parent before children: the first node with that name.
eng::Node* findByName(eng::Node* root, const std::string& name);
