// Offscreen drawing of a scene as busy as the busiest moment of a run: two
// full-screen background layers, the walls, 60 sprites from a sheet (some mirrored,
// some scaled, some spinning), three additive particle systems and a HUD of 30
// widgets read from a layout. Drawn by the headless platform (software
// SDL_Renderer on a 540 x 960 surface).
//
// The floor is the same frame's texture draws issued straight to SDL_Renderer, one
// SDL_RenderGeometry per draw, with no engine in between. BM_RenderBusyFrame reports
// the engine's cost per frame, the floor's, and their ratio, timed in alternation in
// the same run.
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/files/FileUtils.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/platform/Platform.h"
#include "engine/platform/sdl/SdlRenderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/LayoutReader.h"

namespace {

struct Paint {
    int x, y, w, h;
    SDL_Color c;
};

void writePng(const std::string& path, int w, int h, const std::vector<Paint>& paints) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 0, 0, 0));
    for (const Paint& p : paints) {
        SDL_Rect r{p.x, p.y, p.w, p.h};
        SDL_FillRect(s, &r, SDL_MapRGBA(s->format, p.c.r, p.c.g, p.c.b, p.c.a));
    }
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

// The pictures, the sheet, the emitter and the HUD layout, written once per process.
std::string makeAssets() {
    static std::string dir;
    if (!dir.empty()) return dir;
    char tmpl[] = "/tmp/purr-bench-render-XXXXXX";
    dir = mkdtemp(tmpl);
    const SDL_Color sky{40, 90, 160, 255}, hills{30, 120, 60, 160}, stone{110, 100, 90, 255};
    const SDL_Color ui{230, 200, 80, 255}, white{255, 255, 255, 255};
    writePng(dir + "/bg_far.png", 540, 960, {{0, 0, 540, 960, sky}});
    // the near layer is see-through in places, as the scroller's hills are
    writePng(dir + "/bg_near.png", 540, 960, {{0, 300, 540, 660, hills}, {0, 0, 540, 300, {0, 0, 0, 0}}});
    writePng(dir + "/wall.png", 60, 480, {{0, 0, 60, 480, stone}});
    writePng(dir + "/spark.png", 32, 32, {{8, 8, 16, 16, white}, {0, 12, 32, 8, {255, 255, 255, 128}}});

    // 12 frames of 64 x 64 in a 512 x 128 sheet, none stored turned (the sheet packer
    // never turns a frame; a turned one costs about three plain ones in software)
    std::string frames;
    std::vector<Paint> sheetPaint;
    for (int i = 0; i < 12; ++i) {
        const int x = (i % 8) * 64, y = (i / 8) * 64;
        sheetPaint.push_back({x + 4, y + 4, 56, 56, {Uint8(40 + i * 17), Uint8(200 - i * 11), 90, 255}});
        frames += "<key>item" + std::to_string(i) + ".png</key><dict><key>frame</key><string>{{" +
                  std::to_string(x) + "," + std::to_string(y) +
                  "},{64,64}}</string><key>offset</key><string>{0,0}</string><key>rotated</key>" +
                  "<false/>" +
                  "<key>sourceSize</key><string>{64,64}</string></dict>";
    }
    writePng(dir + "/items.png", 512, 128, sheetPaint);
    writeFile(dir + "/items.plist",
              "<plist version=\"1.0\"><dict><key>frames</key><dict>" + frames +
                  "</dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
                  "<key>textureFileName</key><string>items.png</string>"
                  "<key>size</key><string>{512,128}</string></dict></dict></plist>");

    writeFile(dir + "/sparks.plist", R"(<plist version="1.0"><dict>
<key>maxParticles</key><integer>60</integer><key>duration</key><real>-1</real>
<key>emitterType</key><integer>0</integer><key>angle</key><real>90</real><key>angleVariance</key><real>40</real>
<key>speed</key><real>140</real><key>speedVariance</key><real>40</real>
<key>gravityx</key><real>0</real><key>gravityy</key><real>-120</real>
<key>radialAcceleration</key><real>0</real><key>radialAccelVariance</key><real>0</real>
<key>tangentialAcceleration</key><real>0</real><key>tangentialAccelVariance</key><real>0</real>
<key>particleLifespan</key><real>1</real><key>particleLifespanVariance</key><real>0.2</real>
<key>startParticleSize</key><real>28</real><key>startParticleSizeVariance</key><real>8</real>
<key>finishParticleSize</key><real>8</real><key>finishParticleSizeVariance</key><real>0</real>
<key>startColorRed</key><real>1</real><key>startColorGreen</key><real>0.8</real><key>startColorBlue</key><real>0.3</real>
<key>startColorAlpha</key><real>1</real><key>finishColorRed</key><real>1</real><key>finishColorGreen</key><real>0.3</real>
<key>finishColorBlue</key><real>0.1</real><key>finishColorAlpha</key><real>0</real>
<key>rotationStart</key><real>0</real><key>rotationStartVariance</key><real>90</real>
<key>rotationEnd</key><real>180</real><key>rotationEndVariance</key><real>90</real>
<key>sourcePositionVariancex</key><real>20</real><key>sourcePositionVariancey</key><real>10</real>
<key>blendFuncSource</key><integer>770</integer><key>blendFuncDestination</key><integer>1</integer>
<key>textureFileName</key><string>spark.png</string>
</dict></plist>)");

    // HUD: 30 widgets under one panel
    writePng(dir + "/bar_top.png", 540, 80, {{0, 0, 540, 80, {20, 20, 40, 200}}});
    writePng(dir + "/slot.png", 80, 80, {{0, 0, 80, 80, ui}});
    writePng(dir + "/slot_p.png", 80, 80, {{0, 0, 80, 80, white}});
    writePng(dir + "/icon.png", 48, 48, {{6, 6, 36, 36, white}});
    writePng(dir + "/timer.png", 80, 12, {{0, 0, 80, 12, {90, 220, 90, 255}}});
    writePng(dir + "/digits.png", 200, 28, {{0, 0, 200, 28, white}});
    std::string w;
    auto add = [&](const std::string& json) { w += (w.empty() ? "" : ",") + json; };
    add(R"({"kind":"Image","name":"img_top","x":270,"y":920,"image":"bar_top.png"})");
    for (int i = 1; i <= 4; ++i) {
        const std::string x = std::to_string(70 + (i - 1) * 100), n = std::to_string(i);
        add(R"({"kind":"Button","name":"btn_prop_)" + n + R"(","x":)" + x +
            R"(,"y":60,"normal":"slot.png","pressed":"slot_p.png"})");
        add(R"({"kind":"Image","name":"img_prop_)" + n + R"(","x":)" + x + R"(,"y":62,"image":"icon.png"})");
        add(R"({"kind":"LoadingBar","name":"bar_prop_)" + n + R"(","x":)" + x +
            R"(,"y":14,"image":"timer.png","percent":60})");
        add(R"({"kind":"AtlasLabel","name":"atlas_prop_)" + n + R"(","x":)" + x +
            R"(,"y":100,"charMap":"digits.png","itemWidth":20,"itemHeight":28,"startChar":"0","text":"3"})");
    }
    add(R"({"kind":"Button","name":"btn_pause","x":500,"y":920,"normal":"icon.png","pressed":"icon.png"})");
    add(R"({"kind":"AtlasLabel","name":"atlasLabel_coin","x":120,"y":920,"charMap":"digits.png","itemWidth":20,"itemHeight":28,"startChar":"0","text":"12345"})");
    add(R"({"kind":"AtlasLabel","name":"atlasLabel_score","x":300,"y":920,"charMap":"digits.png","itemWidth":20,"itemHeight":28,"startChar":"0","text":"678"})");
    add(R"({"kind":"Text","name":"txt_best","x":400,"y":880,"text":"Best 1234","font":"DejaVuSans.ttf","fontSize":22})");
    add(R"({"kind":"Text","name":"txt_level","x":120,"y":880,"text":"Level 3","font":"DejaVuSans-Bold.ttf","fontSize":22})");
    for (int i = 0; i < 8; ++i)
        add(R"({"kind":"Image","name":"img_deco_)" + std::to_string(i) + R"(","x":)" + std::to_string(40 + i * 60) +
            R"(,"y":840,"image":"icon.png"})");
    writeFile(dir + "/hud.csb", R"({"root":{"kind":"Panel","name":"panel_game","width":540,"height":960,"children":[)" +
                                    w + "]}}");
    return dir;
}

// The headless platform and the busy scene, running on the Director.
struct BusyScene {
    std::unique_ptr<eng::Platform> platform;
    eng::Scene* scene = nullptr;

    BusyScene() {
        eng::setLogMinLevel(eng::LogLevel::Error);
        eng::Director& director = eng::Director::getInstance();
        director.reset();
        director.setDesignResolution(540, 960);
        director.setAnimationInterval(1.0 / 60);
        eng::FileUtils::getInstance().setAssetRoot(makeAssets());
        eng::FileUtils::getInstance().setSearchPaths({});
        platform = eng::createPlatform({.headless = true});
        eng::SpriteFrameCache::getInstance().addSpriteFramesWithFile("items.plist");
        eng::ParticleSystem::seed(7);

        scene = eng::Scene::create();
        director.runWithScene(scene);
        auto place = [&](eng::Node* n, float x, float y, int z) {
            n->setPosition(x, y);
            scene->addChild(n, z);
        };
        place(eng::Sprite::create("bg_far.png"), 270, 480, -2);
        place(eng::Sprite::create("bg_near.png"), 270, 480, -1);
        for (int i = 0; i < 2; ++i) {
            place(eng::Sprite::create("wall.png"), 30, 240 + i * 480, 0);
            eng::Sprite* right = eng::Sprite::create("wall.png");
            right->setFlippedX(true);
            place(right, 510, 240 + i * 480, 0);
        }
        for (int i = 0; i < 60; ++i) {
            eng::Sprite* s = eng::Sprite::createWithSpriteFrameName("item" + std::to_string(i % 12) + ".png");
            if (i % 5 == 0) s->setFlippedX(true);
            if (i % 6 == 0) s->setRotation(float(i * 7 % 360));   // spinning obstacles
            if (i % 4 == 1) s->setScale(0.8f);
            place(s, 90.0f + float(i % 6) * 72.0f, 130.0f + float(i / 6) * 78.0f, 1);
        }
        for (int i = 0; i < 3; ++i) place(eng::ParticleSystem::create("sparks.plist"), 120.0f + i * 150, 300, 2);
        if (eng::Node* hud = eng::LayoutReader::load("hud.csb")) scene->addChild(hud, 3);
        // a second and a half of frames: the particle systems are full
        for (int i = 0; i < 90; ++i) director.step(1.0f / 60);
    }
    ~BusyScene() {
        eng::Director::getInstance().reset();
        eng::SpriteFrameCache::getInstance().clear();
        platform.reset();
        eng::TextureCache::getInstance().clear();
        eng::setLogMinLevel(eng::LogLevel::Debug);
    }

    // One frame's drawing, as Director::step draws it.
    void draw() {
        eng::Renderer& r = platform->getRenderer();
        r.beginFrame(eng::Color4B{0, 0, 0, 255});
        scene->visit(r, eng::DrawState{});
        r.endFrame();
    }
};

// Records the draws of one frame as the SDL geometry the renderer hands over for
// each (output pixels; upright rectangles in the software renderer's fast form).
class DrawRecorder : public eng::Renderer {
public:
    struct Draw {
        SDL_Texture* texture;
        SDL_BlendMode blend;
        std::vector<SDL_Vertex> vertices;
        std::vector<int> indices;
    };
    explicit DrawRecorder(eng::SdlRenderer& real) : real_(real) {}
    eng::Texture* createTexture(const std::string& p) override { return real_.createTexture(p); }
    eng::Texture* createTextTexture(const std::string& t, const std::string& f, int s, eng::Color4B c,
                                    int w) override {
        return real_.createTextTexture(t, f, s, c, w);
    }
    void beginFrame(eng::Color4B) override { draws.clear(); }
    void drawTriangles(eng::Texture* texture, const eng::Vertex* v, int n, const int* idx, int m,
                       eng::BlendMode blend) override {
        Draw d{texture ? static_cast<SDL_Texture*>(texture->getHandle()) : nullptr,
               blend == eng::BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND, {}, {}};
        const bool indexed = idx && m > 0;
        eng::SdlRenderer::appendGeometry(v, n, indexed ? idx : nullptr, indexed ? m : n - n % 3, real_.getMapping(),
                                         real_.isSoftware(), d.vertices, d.indices);
        draws.push_back(std::move(d));
    }
    void endFrame() override {}
    std::vector<Draw> draws;

private:
    eng::SdlRenderer& real_;
};

// The floor: the recorded draws straight to SDL_Renderer.
void drawFloor(SDL_Renderer* sdl, const std::vector<DrawRecorder::Draw>& draws) {
    SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
    SDL_RenderClear(sdl);
    for (const DrawRecorder::Draw& d : draws) {
        if (d.texture)
            SDL_SetTextureBlendMode(d.texture, d.blend);
        else
            SDL_SetRenderDrawBlendMode(sdl, d.blend);
        SDL_RenderGeometry(sdl, d.texture, d.vertices.data(), int(d.vertices.size()), d.indices.data(),
                           int(d.indices.size()));
    }
    SDL_RenderFlush(sdl);
}

std::vector<DrawRecorder::Draw> recordFrame(BusyScene& busy) {
    busy.draw();   // the renderer's mapping is the frame's
    DrawRecorder recorder(static_cast<eng::SdlRenderer&>(busy.platform->getRenderer()));
    recorder.beginFrame({});
    busy.scene->visit(recorder, eng::DrawState{});
    return recorder.draws;
}

SDL_Renderer* sdlOf(BusyScene& busy) {
    return static_cast<eng::SdlRenderer&>(busy.platform->getRenderer()).getSdlRenderer();
}

void BM_RenderBusyFrame(benchmark::State& state) {
    BusyScene busy;
    for (auto _ : state) busy.draw();

    // The engine and the floor in alternation, so that both see the same machine.
    const auto draws = recordFrame(busy);
    SDL_Renderer* sdl = sdlOf(busy);
    using Clock = std::chrono::steady_clock;
    Clock::duration engine{}, floor{};
    const int rounds = 200;
    for (int i = 0; i < rounds; ++i) {
        auto t0 = Clock::now();
        busy.draw();
        auto t1 = Clock::now();
        drawFloor(sdl, draws);
        auto t2 = Clock::now();
        engine += t1 - t0;
        floor += t2 - t1;
    }
    const double engineMs = std::chrono::duration<double, std::milli>(engine).count() / rounds;
    const double floorMs = std::chrono::duration<double, std::milli>(floor).count() / rounds;
    state.counters["engine_ms"] = engineMs;
    state.counters["floor_ms"] = floorMs;
    state.counters["ratio"] = engineMs / floorMs;
    state.counters["draws"] = double(draws.size());
    state.counters["sdl_calls"] =
        double(static_cast<eng::SdlRenderer&>(busy.platform->getRenderer()).getGeometryCallsLastFrame());
}
BENCHMARK(BM_RenderBusyFrame)->Unit(benchmark::kMillisecond);

void BM_RenderFloor(benchmark::State& state) {
    BusyScene busy;
    const auto draws = recordFrame(busy);
    SDL_Renderer* sdl = sdlOf(busy);
    for (auto _ : state) drawFloor(sdl, draws);
    state.counters["draws"] = double(draws.size());
}
BENCHMARK(BM_RenderFloor)->Unit(benchmark::kMillisecond);

// The whole frame at the busiest moment: particles move, then everything is drawn.
void BM_RenderBusyFrameStep(benchmark::State& state) {
    BusyScene busy;
    eng::Director& director = eng::Director::getInstance();
    for (auto _ : state) director.step(1.0f / 60);
}
BENCHMARK(BM_RenderBusyFrameStep)->Unit(benchmark::kMillisecond);

}  // namespace
