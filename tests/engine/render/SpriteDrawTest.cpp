// Pixel probes on offscreen frames: where sprites land, how they blend, what covers what.
#include <SDL.h>
#include <SDL_image.h>

#include <chrono>
#include <limits>
#include <thread>

#include "engine/actions/Action.h"
#include "engine/platform/Platform.h"
#include "engine/platform/sdl/PngFile.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "tests/engine/render/RenderFixture.h"

using eng::Color4B;
using eng::Sprite;
using eng::Vec2;

namespace {

struct Probe {
    Vec2 at;          // design units
    Color4B expected;
};

}  // namespace

// A 40 × 20 picture, red on the left half and blue on the right, under transforms.
TEST_F(RenderTest, SpriteLandsWhereItsTransformSays) {
    writePng("bar.png", 40, 20, {{0, 0, 20, 20, kRed}, {20, 0, 20, 20, kBlue}});
    struct Case {
        const char* what;
        Vec2 position, anchor;
        float scaleX, scaleY, rotation;
        std::vector<Probe> probes;
    };
    const Case cases[] = {
        {"plain, centred on its position", {100, 100}, {0.5f, 0.5f}, 1, 1, 0,
         {{{85, 100}, kRed}, {{115, 100}, kBlue}, {{123, 100}, kBlack}, {{100, 113}, kBlack}}},
        // clockwise: the picture's +x points down the screen, so the red left half is on top
        {"scaled 2 and turned 90 degrees", {270, 480}, {0.5f, 0.5f}, 2, 2, 90,
         {{{270, 500}, kRed}, {{255, 515}, kRed}, {{270, 460}, kBlue}, {{285, 445}, kBlue},
          {{295, 480}, kBlack}, {{270, 525}, kBlack}, {{270, 435}, kBlack}}},
        // anchor at the top-right corner, turned half a turn: the picture hangs up and right
        {"anchor (1,1), scaled (1,3), turned 180 degrees", {300, 300}, {1, 1}, 1, 3, 180,
         {{{335, 330}, kRed}, {{305, 355}, kBlue}, {{295, 330}, kBlack}, {{320, 365}, kBlack},
          {{320, 295}, kBlack}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        eng::Scene* scene = runScene();
        Sprite* s = Sprite::create("bar.png");
        s->setPosition(c.position);
        s->setAnchorPoint(c.anchor);
        s->setScale(c.scaleX, c.scaleY);
        s->setRotation(c.rotation);
        scene->addChild(s);
        step();
        for (const Probe& p : c.probes)
            EXPECT_TRUE(near(pixel(p.at.x, p.at.y), p.expected)) << "at " << p.at.x << "," << p.at.y;
        scene->removeAllChildren();
    }
}

// Quarter turns, mirrors (flippedX, a negative scale) and frames stored turned in
// their sheet, in every combination: the picture keeps its red left, blue right and
// green top. (The software renderer draws upright rectangles as plain copies, and
// those lose a quarter turn unless the renderer steps around them.)
TEST_F(RenderTest, EveryQuarterTurnAndMirrorShowsThePictureTheRightWayRound) {
    writePng("bar.png", 40, 20, {{0, 0, 20, 20, kRed}, {20, 0, 20, 20, kBlue}, {0, 0, 40, 4, kGreen}});
    // the same picture turned 90 degrees clockwise into a 20 x 40 area
    writePng("turned.png", 20, 40, {{0, 0, 20, 20, kRed}, {0, 20, 20, 20, kBlue}, {16, 0, 4, 40, kGreen}});
    eng::SpriteFrameCache::getInstance().addSpriteFrame(
        eng::SpriteFrame::create("turned.png", {0, 0, 40, 20}, true, {}, {40, 20}), "turned");
    for (bool fromSheet : {false, true})
        for (float rotation : {0.0f, 90.0f, 180.0f, 270.0f})
            for (bool flipped : {false, true})
                for (float scaleY : {2.0f, -2.0f}) {
                    SCOPED_TRACE(testing::Message() << (fromSheet ? "turned sheet frame" : "picture") << ", "
                                                    << rotation << " degrees" << (flipped ? ", flipped" : "")
                                                    << ", scale y " << scaleY);
                    eng::Scene* scene = runScene();
                    Sprite* s = fromSheet ? Sprite::createWithSpriteFrameName("turned") : Sprite::create("bar.png");
                    s->setPosition(270, 480);
                    s->setScale(2, scaleY);
                    s->setRotation(rotation);
                    s->setFlippedX(flipped);
                    scene->addChild(s);
                    step();
                    // a point of the picture (pixels from its top-left) to where the node puts it
                    auto shown = [&](float x, float y) {
                        const Vec2 w = s->getNodeToWorldTransform().apply({flipped ? 40 - x : x, 20 - y});
                        return pixel(w.x, w.y);
                    };
                    EXPECT_TRUE(near(shown(10, 10), kRed));
                    EXPECT_TRUE(near(shown(30, 10), kBlue));
                    EXPECT_TRUE(near(shown(20, 2), kGreen));
                    scene->removeAllChildren();
                }
}

// A picture of 8 x 6 texels of distinct colours, turned, scaled and mirrored: every
// pixel whose centre falls clearly inside a texel shows that texel, and the pixels
// around the picture show the ground. (The software renderer draws such quads with its
// own rasteriser; a texel taken from the wrong side of an edge, a row or column
// mirrored, or a pixel left out shows here.)
TEST_F(RenderTest, TurnedAndScaledPicturesShowTheTexelUnderEachPixelCentre) {
    constexpr int kW = 8, kH = 6;
    auto texel = [](int x, int y) {
        return Color4B{std::uint8_t(20 + 30 * x), std::uint8_t(20 + 40 * y), std::uint8_t(x * y % 2 ? 90 : 200), 255};
    };
    std::vector<Paint> paints;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) paints.push_back({x, y, 1, 1, texel(x, y)});
    writePng("grid.png", kW, kH, paints);
    struct Case {
        float rotation, scaleX, scaleY;
        bool flipped;
        Vec2 position;
    };
    const Case cases[] = {
        {30, 5, 5, false, {270, 480}},
        {137, 4.3f, 6.1f, true, {200.3f, 300.6f}},
        {-71, 7, 3, false, {333.7f, 612.2f}},
        {0, 2.5f, 3.5f, true, {100.5f, 100.5f}},
        {90, 3, 3, false, {400.2f, 200.9f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rotation << " degrees, scale " << c.scaleX << " x " << c.scaleY
                                        << (c.flipped ? ", mirrored" : ""));
        eng::Scene* scene = runScene();
        Sprite* s = Sprite::create("grid.png");
        s->setPosition(c.position);
        s->setRotation(c.rotation);
        s->setScale(c.scaleX, c.scaleY);
        s->setFlippedX(c.flipped);
        scene->addChild(s);
        step();
        const eng::Transform toNode = s->getWorldToNodeTransform();
        int inside = 0, outside = 0;
        for (int py = int(c.position.y) - 60; py < int(c.position.y) + 60; ++py) {
            for (int px = int(c.position.x) - 60; px < int(c.position.x) + 60; ++px) {
                // the pixel centre (output pixels and design units are one here), in texels
                const Vec2 local = toNode.apply({px + 0.5f, py + 0.5f});
                const float tx = c.flipped ? kW - local.x : local.x, ty = kH - local.y;
                const float fx = tx - std::floor(tx), fy = ty - std::floor(ty);
                const bool clear = fx > 0.05f && fx < 0.95f && fy > 0.05f && fy < 0.95f;
                const Color4B shown = pixel(px + 0.5f, py + 0.5f);
                if (tx > 0 && tx < kW && ty > 0 && ty < kH) {
                    if (!clear) continue;
                    ++inside;
                    EXPECT_TRUE(near(shown, texel(int(tx), int(ty)))) << "pixel " << px << "," << py;
                } else if (tx < -0.05f || tx > kW + 0.05f || ty < -0.05f || ty > kH + 0.05f) {
                    ++outside;
                    EXPECT_TRUE(near(shown, kBlack)) << "pixel " << px << "," << py << " outside";
                }
            }
        }
        EXPECT_GT(inside, 200);
        EXPECT_GT(outside, 1000);
        scene->removeAllChildren();
    }
}

// A transform gone wrong (a scale to infinity, a position that is not a number) draws
// nothing and no harm, and a picture blown up far past the screen shows what covers
// the screen: the other sprites of the frame show as they should.
TEST_F(RenderTest, FarOffAndNonFiniteTransformsLeaveTheRestOfTheFrame) {
    writePng("red.png", 20, 20, {{0, 0, 20, 20, kRed}});
    writePng("half.png", 20, 20, {{0, 0, 20, 20, {0, 255, 0, 128}}});
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const Color4B halfGreen{0, 128, 0, 255};
    struct Case {
        const char* what;
        Vec2 position;
        float scale, rotation;
        Color4B elsewhere;   // at a point away from both
    };
    const Case cases[] = {
        {"scaled to infinity", {200, 200}, inf, 0, kBlack},
        {"at no number", {nan, 200}, 1, 30, kBlack},
        {"blown up a billion times", {270, 480}, 1e9f, 0, halfGreen},   // its middle texel everywhere
        {"blown up and turned", {270, 480}, 1e7f, 33, halfGreen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        eng::Scene* scene = runScene();
        Sprite* odd = Sprite::create("half.png");
        odd->setPosition(c.position);
        odd->setScale(c.scale);
        odd->setRotation(c.rotation);
        scene->addChild(odd);
        Sprite* fine = Sprite::create("red.png");
        fine->setPosition(100, 800);
        scene->addChild(fine, 1);
        step();
        EXPECT_TRUE(near(pixel(100, 800), kRed));
        EXPECT_TRUE(near(pixel(400, 100), c.elsewhere));
        scene->removeAllChildren();
    }
}

TEST_F(RenderTest, OpacityAndColourTintThePicture) {
    writePng("white.png", 20, 20, {{0, 0, 20, 20, kWhite}});
    struct Case {
        const char* what;
        std::uint8_t opacity, parentOpacity;
        eng::Color3B color;
        Color4B expected;   // over the black clear colour
    };
    const Case cases[] = {
        {"opaque", 255, 255, {255, 255, 255}, kWhite},
        {"half its own opacity", 128, 255, {255, 255, 255}, {128, 128, 128, 255}},
        {"half the parent's opacity, cascaded", 255, 128, {255, 255, 255}, {128, 128, 128, 255}},
        {"both halves multiply", 128, 128, {255, 255, 255}, {64, 64, 64, 255}},
        {"tinted", 255, 255, {255, 128, 0}, {255, 128, 0, 255}},
        {"invisible at opacity 0", 0, 255, {255, 255, 255}, kBlack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        eng::Scene* scene = runScene();
        eng::Node* parent = eng::Node::create();
        parent->setOpacity(c.parentOpacity);
        Sprite* s = Sprite::create("white.png");
        s->setPosition(200, 200);
        s->setOpacity(c.opacity);
        s->setColor(c.color);
        parent->addChild(s);
        scene->addChild(parent);
        EXPECT_TRUE(near(at(200, 200), c.expected));
    }
}

TEST_F(RenderTest, HigherZDrawsOnTopAndEqualZKeepsTheOrderOfAdding) {
    writePng("red.png", 20, 20, {{0, 0, 20, 20, kRed}});
    writePng("blue.png", 20, 20, {{0, 0, 20, 20, kBlue}});
    struct Case {
        int zRed, zBlue;
        bool redAddedFirst;
        Color4B top;
    };
    const Case cases[] = {
        {0, 0, true, kBlue}, {0, 0, false, kRed}, {1, 0, true, kRed}, {0, -1, false, kRed}, {-1, 0, false, kBlue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "z red " << c.zRed << ", z blue " << c.zBlue
                                        << (c.redAddedFirst ? ", red first" : ", blue first"));
        eng::Scene* scene = runScene();
        Sprite* red = Sprite::create("red.png");
        Sprite* blue = Sprite::create("blue.png");
        red->setPosition(100, 100);
        blue->setPosition(110, 100);   // overlapping red's right half
        if (c.redAddedFirst) {
            scene->addChild(red, c.zRed);
            scene->addChild(blue, c.zBlue);
        } else {
            scene->addChild(blue, c.zBlue);
            scene->addChild(red, c.zRed);
        }
        step();
        EXPECT_TRUE(near(pixel(105, 100), c.top));
        EXPECT_TRUE(near(pixel(95, 100), kRed));
        EXPECT_TRUE(near(pixel(115, 100), kBlue));
    }
}

// The same upright picture (20 × 10, red left, blue right) stored two ways in one
// sheet: upright, and turned 90° clockwise (10 × 20, red on top). Both are trimmed
// from a 30 × 20 original and sit 5 units right of its centre. The sheet is green
// elsewhere, so sampling outside a frame shows.
TEST_F(RenderTest, SheetFramesDrawUprightWhetherStoredTurnedOrNot) {
    writePng("sheet.png", 64, 64,
             {{0, 0, 64, 64, kGreen},
              {2, 2, 10, 10, kRed}, {12, 2, 10, 10, kBlue},          // upright at (2,2)
              {30, 40, 10, 10, kRed}, {30, 50, 10, 10, kBlue}});     // turned at (30,40)
    writeFile("sheet.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>frames</key><dict>
    <key>upright.png</key><dict>
      <key>frame</key><string>{{2,2},{20,10}}</string>
      <key>offset</key><string>{5,0}</string>
      <key>rotated</key><false/>
      <key>sourceSize</key><string>{30,20}</string>
    </dict>
    <key>turned.png</key><dict>
      <key>frame</key><string>{{30,40},{20,10}}</string>
      <key>offset</key><string>{5,0}</string>
      <key>rotated</key><true/>
      <key>sourceSize</key><string>{30,20}</string>
    </dict>
  </dict>
  <key>metadata</key><dict>
    <key>format</key><integer>2</integer>
    <key>textureFileName</key><string>sheet.png</string>
    <key>size</key><string>{64,64}</string>
  </dict>
</dict></plist>)");
    ASSERT_EQ(eng::SpriteFrameCache::getInstance().addSpriteFramesWithFile("sheet.plist"), 2);
    EXPECT_EQ(logLines().size(), 0u);

    for (const char* name : {"upright.png", "turned.png"}) {
        SCOPED_TRACE(name);
        eng::Scene* scene = runScene();
        Sprite* s = Sprite::createWithSpriteFrameName(name);
        EXPECT_EQ(s->getContentSize(), eng::Size(30, 20));
        EXPECT_EQ(s->getPictureName(), name);
        // the original's box: x 85..115, y 90..110; the trimmed picture: x 95..115, y 95..105
        s->setPosition(100, 100);
        scene->addChild(s);
        step();
        const Probe probes[] = {
            {{97, 97}, kRed}, {{103, 103}, kRed}, {{107, 97}, kBlue}, {{113, 103}, kBlue},
            {{92, 100}, kBlack}, {{100, 107}, kBlack}, {{110, 93}, kBlack}, {{117, 100}, kBlack},
        };
        for (const Probe& p : probes)
            EXPECT_TRUE(near(pixel(p.at.x, p.at.y), p.expected)) << "at " << p.at.x << "," << p.at.y;
    }
}

TEST_F(RenderTest, AdditiveBlendingAddsAndNormalBlendingCovers) {
    writePng("red.png", 20, 20, {{0, 0, 20, 20, kRed}});
    writePng("blue.png", 60, 60, {{0, 0, 60, 60, kBlue}});
    struct Case {
        eng::BlendMode blend;
        std::uint8_t opacity;
        Color4B expected;
    };
    const Case cases[] = {
        {eng::BlendMode::Normal, 255, kRed},
        {eng::BlendMode::Normal, 128, {128, 0, 127, 255}},
        {eng::BlendMode::Additive, 255, {255, 0, 255, 255}},
        {eng::BlendMode::Additive, 128, {128, 0, 255, 255}},
    };
    for (const Case& c : cases) {
        eng::Scene* scene = runScene();
        Sprite* under = Sprite::create("blue.png");
        Sprite* over = Sprite::create("red.png");
        under->setPosition(200, 200);
        over->setPosition(200, 200);
        over->setOpacity(c.opacity);
        over->setBlendMode(c.blend);
        scene->addChild(under);
        scene->addChild(over);
        EXPECT_TRUE(near(at(200, 200), c.expected))
            << (c.blend == eng::BlendMode::Additive ? "additive" : "normal") << " at opacity " << int(c.opacity);
    }
}

// A colour layer with alpha over a picture (the darkening behind a dialog) blends; at
// full alpha it covers; at 0 it leaves the picture.
TEST_F(RenderTest, ColourLayersBlendOverWhatIsUnderThem) {
    writePng("blue.png", 200, 200, {{0, 0, 200, 200, kBlue}});
    struct Case {
        Color4B fill;
        Color4B expected;
    };
    const Case cases[] = {
        {{255, 40, 0, 128}, {128, 20, 127, 255}},
        {{0, 0, 0, 64}, {0, 0, 191, 255}},
        {{255, 40, 0, 255}, {255, 40, 0, 255}},
        {{255, 40, 0, 0}, kBlue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "alpha " << int(c.fill.a));
        eng::Scene* scene = runScene();
        Sprite* under = Sprite::create("blue.png");
        under->setPosition(200, 200);
        scene->addChild(under);
        eng::LayerColor* layer = eng::LayerColor::create(c.fill, 100, 100);
        layer->setPosition(150, 150);
        scene->addChild(layer);
        EXPECT_TRUE(near(at(200, 200), c.expected));
        EXPECT_TRUE(near(pixel(120, 120), kBlue));   // beside the layer
    }
}

// A picture with opaque, half-transparent and transparent parts over a blue ground,
// drawn frame after frame: the software renderer blits it whole at first and skips its
// transparent spans once they are made (between frames), stretches it when scaled,
// rasterises it when turned, and snaps a fractional position to whole pixels. Every
// frame must show the same blend.
TEST_F(RenderTest, APictureWithAlphaBlendsTheSameOnEveryFrameAtItsSizeScaledAndBetweenPixels) {
    // 40 x 20: red left quarter, half-transparent white next, transparent right half
    writePng("parts.png", 40, 20, {{0, 0, 10, 20, kRed}, {10, 0, 10, 20, {255, 255, 255, 128}}});
    writePng("ground.png", 200, 200, {{0, 0, 200, 200, kBlue}});
    const Color4B halfWhite{128, 128, 255, 255};
    struct Case {
        const char* what;
        Vec2 position;
        float scale;
        std::vector<Probe> probes;
    };
    const Case cases[] = {
        {"at its size", {200, 200}, 1, {{{185, 200}, kRed}, {{195, 200}, halfWhite}, {{210, 200}, kBlue}}},
        {"between pixels", {200.4f, 199.7f}, 1, {{{185, 200}, kRed}, {{195, 200}, halfWhite}, {{210, 200}, kBlue}}},
        {"scaled twice", {200, 200}, 2, {{{165, 200}, kRed}, {{190, 200}, halfWhite}, {{220, 200}, kBlue}}},
        // half a turn: the red quarter on the right
        {"turned", {200, 200}, -1, {{{215, 200}, kRed}, {{205, 200}, halfWhite}, {{190, 200}, kBlue}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        eng::Scene* scene = runScene();
        Sprite* ground = Sprite::create("ground.png");
        ground->setPosition(200, 200);
        Sprite* s = Sprite::create("parts.png");
        s->setPosition(c.position);
        if (c.scale < 0)
            s->setRotation(179);   // not a quarter turn: drawn as a turned quad
        else
            s->setScale(c.scale);
        scene->addChild(ground);
        scene->addChild(s);
        std::vector<Color4B> first;
        for (int frame = 1; frame <= 6; ++frame) {
            step();
            for (std::size_t k = 0; k < c.probes.size(); ++k) {
                const Probe& p = c.probes[k];
                const Color4B shown = pixel(p.at.x, p.at.y);
                EXPECT_TRUE(near(shown, p.expected)) << "frame " << frame << " at " << p.at.x;
                if (frame == 1) first.push_back(shown);
                else EXPECT_TRUE(shown == first[k]) << "frame " << frame << " at " << p.at.x << " changed";
            }
        }
        scene->removeAllChildren();
    }
}

// Pictures decoded ahead on the renderer's threads draw as those decoded on the spot;
// a broken file and a missing one are told once: the missing one when asked for (or, read
// ahead for a screen that may never show, at once), the broken one by its decoder.
TEST_F(RenderTest, PrefetchedPicturesDrawAsOthersAndFaultsAreToldWhenAsked) {
    const char* colours[] = {"red", "green", "blue"};
    const Color4B values[] = {kRed, kGreen, kBlue};
    std::vector<std::string> names;
    for (int i = 0; i < 30; ++i) {
        names.push_back(std::string(colours[i % 3]) + std::to_string(i) + ".png");
        writePng(names.back(), 16 + i, 16, {{0, 0, 16 + i, 16, values[i % 3]}});
    }
    writeFile("broken.png", "\x89PNG not really");
    std::vector<std::string> asked = names;
    asked.insert(asked.begin() + 10, {"broken.png", "nowhere.png"});
    eng::TextureCache::getInstance().prefetch(asked);
    eng::TextureCache::getInstance().prefetch(asked);   // asked twice: once is enough
    EXPECT_EQ(logCount("nowhere.png"), 0);
    eng::TextureCache::getInstance().prefetch({"lost.png"}, true);
    EXPECT_EQ(logCount("lost.png"), 1);

    eng::Scene* scene = runScene();
    // asked for out of order: some are done, some being decoded, some not started yet
    for (int i = 29; i >= 0; i -= 2) {
        Sprite* s = Sprite::create(names[static_cast<std::size_t>(i)]);
        EXPECT_EQ(s->getContentSize().width, float(16 + i)) << names[static_cast<std::size_t>(i)];
        s->setPosition(30 + 50 * (i % 10), 100 + 60 * (i / 10));
        scene->addChild(s);
    }
    for (int i = 0; i < 30; i += 2) Sprite::create(names[static_cast<std::size_t>(i)]);
    scene->addChild(Sprite::create("broken.png"));
    scene->addChild(Sprite::create("nowhere.png"));
    step();
    for (int i = 29; i >= 0; i -= 2)
        EXPECT_TRUE(near(pixel(30 + 50 * (i % 10), 100 + 60 * (i / 10)), values[i % 3])) << names[static_cast<std::size_t>(i)];
    EXPECT_EQ(logCount("broken.png"), 1);
    EXPECT_EQ(logCount("nowhere.png"), 1);
    EXPECT_EQ(Sprite::create("lost.png")->getContentSize().width, 0.0f);
    EXPECT_EQ(logCount("lost.png"), 1);
}

// The frame's clear skips the rows that opaque full-width pictures drawn first cover;
// whatever they leave, and everything once they are gone, shows the clear colour and
// nothing of the frame before.
TEST_F(RenderTest, OpaqueBackdropsDrawnFirstReplaceTheClearOnlyWhereTheyCover) {
    // pictures without an alpha channel, as the backdrops are
    auto writeOpaque = [&](const char* name, int w, int h, Color4B c) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_XRGB8888);
        SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, c.r, c.g, c.b));
        std::string error;
        ASSERT_TRUE(eng::png::save(s, assets_.path() + "/" + name, &error)) << error;
        SDL_FreeSurface(s);
    };
    writeOpaque("band.png", 540, 300, kRed);
    writeOpaque("narrow.png", 500, 300, kGreen);
    writeOpaque("full.png", 540, 960, kBlue);
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, float>> backdrops;   // picture, centre y
        std::vector<Probe> probes;
    };
    const Case cases[] = {
        {"two bands, a gap between", {{"band.png", 800}, {"band.png", 200}},
         {{{270, 800}, kRed}, {{270, 200}, kRed}, {{270, 500}, kBlack}, {{270, 20}, kBlack}, {{270, 955}, kBlack}}},
        {"overlapping bands", {{"band.png", 700}, {"band.png", 500}},
         {{{270, 700}, kRed}, {{270, 400}, kRed}, {{270, 300}, kBlack}, {{270, 900}, kBlack}}},
        {"narrower than the screen: cleared under it", {{"narrow.png", 480}},
         {{{270, 480}, kGreen}, {{530, 480}, kBlack}, {{5, 480}, kBlack}}},
        {"none: all cleared", {}, {{{270, 480}, kBlack}, {{270, 800}, kBlack}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // a frame full of blue before, which must not show through
        eng::Scene* scene = runScene();
        Sprite* full = Sprite::create("full.png");
        full->setPosition(270, 480);
        scene->addChild(full);
        step();
        scene->removeAllChildren();
        for (const auto& [picture, y] : c.backdrops) {
            Sprite* s = Sprite::create(picture);
            s->setPosition(270, y);
            scene->addChild(s);
        }
        step();
        for (const Probe& p : c.probes)
            EXPECT_TRUE(near(pixel(p.at.x, p.at.y), p.expected)) << "at " << p.at.x << "," << p.at.y;
        scene->removeAllChildren();
    }
}

// Between frames the renderer makes one prefetched picture a texture, oldest first,
// so that the frame that first shows it finds it made; a broken one is told then.
TEST_F(RenderTest, PrefetchedPicturesBecomeTexturesOneAFrameBeforeTheyAreAskedFor) {
    std::vector<std::string> names;
    for (int i = 0; i < 4; ++i) {
        names.push_back("p" + std::to_string(i) + ".png");
        writePng(names.back(), 8, 8, {{0, 0, 8, 8, kRed}});
    }
    writeFile("broken.png", "not a picture");
    names.insert(names.begin() + 2, "broken.png");
    eng::TextureCache& cache = eng::TextureCache::getInstance();
    runScene();
    step();
    const std::size_t before = cache.size();
    cache.prefetch(names);
    // one a frame at most, each once its picture is decoded (the threads are waited for)
    std::size_t made = before;
    for (int frame = 0; frame < 2000 && made < before + 4; ++frame) {
        step();
        EXPECT_LE(cache.size(), made + 1) << "frame " << frame;
        made = cache.size();
        if (made < before + 4) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(made, before + 4);
    EXPECT_EQ(logCount("broken.png"), 1);
    Sprite* s = Sprite::create("p3.png");
    EXPECT_EQ(cache.size(), before + 4) << "made already";
    EXPECT_EQ(s->getContentSize().width, 8.0f);
}

// A run asks for the same picture over and over: one log line, nothing drawn, no crash.
TEST_F(RenderTest, MissingPictureIsLoggedOnceAndDrawsNothing) {
    eng::Scene* scene = runScene();
    for (int i = 0; i < 3; ++i) {
        Sprite* s = Sprite::create("nowhere.png");
        ASSERT_NE(s, nullptr);
        s->setPosition(100, 100);
        scene->addChild(s);
        Sprite* f = Sprite::createWithSpriteFrameName("no_frame.png");
        f->setPosition(100, 100);
        scene->addChild(f);
    }
    step(3);
    EXPECT_EQ(logCount("nowhere.png"), 1);
    EXPECT_EQ(logCount("no_frame.png"), 1);
    EXPECT_TRUE(near(pixel(100, 100), kBlack));
    EXPECT_EQ(static_cast<Sprite*>(scene->getChildren()[0])->getContentSize(), eng::Size());
}

TEST_F(RenderTest, FrameAnimationShowsEachFrameInTurn) {
    writePng("anim.png", 40, 20, {{0, 0, 20, 20, kRed}, {20, 0, 20, 20, kBlue}});
    eng::SpriteFrameCache& cache = eng::SpriteFrameCache::getInstance();
    cache.addSpriteFrame(eng::SpriteFrame::create("anim.png", {0, 0, 20, 20}, false, {}, {20, 20}), "a");
    cache.addSpriteFrame(eng::SpriteFrame::create("anim.png", {20, 0, 20, 20}, false, {}, {20, 20}), "b");
    eng::Scene* scene = runScene();
    Sprite* s = Sprite::createWithSpriteFrameName("a");
    s->setPosition(100, 100);
    scene->addChild(s);
    s->runAction(eng::Animate::create({"a", "b"}, 0.1f));
    EXPECT_TRUE(near(at(100, 100), kRed));
    step(6);   // 0.1 s later
    EXPECT_TRUE(near(pixel(100, 100), kBlue));
}

// Stretch to fill: the 540 × 960 design area covers a 1080 × 480 output, x doubled, y halved.
TEST_F(RenderTest, DesignAreaIsStretchedOntoTheWholeOutput) {
    platform_.reset();
    platform_ = eng::createPlatform({.headless = true, .width = 1080, .height = 480});
    ASSERT_TRUE(platform_);
    writePng("white.png", 100, 100, {{0, 0, 100, 100, kWhite}});
    eng::Scene* scene = runScene();
    Sprite* s = Sprite::create("white.png");
    s->setPosition(270, 480);   // design x 220..320, y 430..530
    scene->addChild(s);
    step();
    EXPECT_TRUE(near(platform_->readPixel(445, 240), kWhite));
    EXPECT_TRUE(near(platform_->readPixel(635, 240), kWhite));
    EXPECT_TRUE(near(platform_->readPixel(540, 218), kWhite));
    EXPECT_TRUE(near(platform_->readPixel(540, 262), kWhite));
    EXPECT_TRUE(near(platform_->readPixel(435, 240), kBlack));
    EXPECT_TRUE(near(platform_->readPixel(645, 240), kBlack));
    EXPECT_TRUE(near(platform_->readPixel(540, 212), kBlack));
    EXPECT_TRUE(near(platform_->readPixel(540, 268), kBlack));
}

TEST_F(RenderTest, ScreenshotIsTheLastFrameAsPng) {
    writePng("red.png", 20, 20, {{0, 0, 20, 20, kRed}});
    eng::Scene* scene = runScene();
    Sprite* s = Sprite::create("red.png");
    s->setPosition(50, 900);
    scene->addChild(s);
    step();
    const std::string path = assets_ / "shot.png";
    ASSERT_TRUE(platform_->saveScreenshot(path));
    SDL_Surface* shot = IMG_Load(path.c_str());
    ASSERT_NE(shot, nullptr);
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_RGBA32, 0);
    EXPECT_EQ(rgba->w, 540);
    EXPECT_EQ(rgba->h, 960);
    auto px = [&](int x, int y) {
        Color4B c;
        SDL_GetRGBA(static_cast<Uint32*>(rgba->pixels)[y * rgba->pitch / 4 + x], rgba->format, &c.r, &c.g, &c.b, &c.a);
        return c;
    };
    EXPECT_TRUE(near(px(50, 60), kRed));     // design (50, 900) is 60 rows from the top
    EXPECT_TRUE(near(px(50, 900), kBlack));
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(shot);

    EXPECT_FALSE(platform_->saveScreenshot(assets_ / "no/such/folder/shot.png"));
    EXPECT_EQ(logCount("shot.png"), 1);
}
