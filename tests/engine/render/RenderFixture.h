// Drawing tests: a fresh engine with the headless platform (540 × 960 offscreen
// surface), an asset root in a temp folder, and pictures painted by the test itself.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/platform/Platform.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/TestFiles.h"

class RenderTest : public EngineTest {
protected:
    static constexpr eng::Color4B kRed{255, 0, 0, 255};
    static constexpr eng::Color4B kGreen{0, 255, 0, 255};
    static constexpr eng::Color4B kBlue{0, 0, 255, 255};
    static constexpr eng::Color4B kWhite{255, 255, 255, 255};
    static constexpr eng::Color4B kBlack{0, 0, 0, 255};

    void SetUp() override;
    void TearDown() override;

    // Writes a w × h PNG into the asset root: transparent, then the paints in order.
    void writePng(const std::string& name, int w, int h, const std::vector<Paint>& paints) {
        assets_.writePng(name, w, h, paints);
    }
    void writeFile(const std::string& name, const std::string& text) { assets_.write(name, text); }
    // Draws one frame and reads the pixel under a design point.
    eng::Color4B at(float designX, float designY);
    // A pixel of the last frame under a design point (no new frame).
    eng::Color4B pixel(float designX, float designY);

    TempAssetRoot assets_{"render"};
    std::unique_ptr<eng::Platform> platform_;
};

// Colours within a small tolerance (blending rounds).
::testing::AssertionResult near(eng::Color4B actual, eng::Color4B expected, int tolerance = 3);
