// Drawing, with the packaged pictures (build/assets): what a frame costs depends on the
// pictures, because each kind takes its own path through the software SDL_Renderer
// that draws headless frames (540 x 960 offscreen surface).
//
// BM_RenderPicture/<kind>   a frame that shows one picture of a kind over the clear
//                           (the picture kinds of the menus and the run; "clear" alone
//                           is the base)
// BM_RenderMainMenuFrame    the main menu as "MainLayer.csb" lays it out
// BM_RenderBusyFrame        the busiest moment of a run, laid out as the run lays it:
//                           the background scroller's two layers ("m1_bk.png" at the
//                           back, "m1_bk2.png" in front), the two "gameAnimation"
//                           decorations, two level chunks (their "m1.png" walls and 60
//                           objects: frames of fruit.plist and zhudang0.plist and the
//                           "dj3" windmill armature), the ambient "monkeyParticle_6"
//                           particles, the cat ("renzhe", mirrored on the right wall),
//                           a fruit's and an obstacle's burst at their peak, and the
//                           30-widget HUD of "GameLayer.csb" on top. Its counters: the
//                           engine's drawing per frame (engine_ms), the floor's
//                           (floor_ms: the same frame's draws issued straight to
//                           SDL_Renderer, one call for each, as the renderer makes them,
//                           with no engine in between) and their ratio, timed in
//                           alternation in the same run.
//                           With PURR_BENCH_SHOT=FILE it writes its frame there as PNG.
// BM_RenderFloor            the floor alone
// BM_RenderBusyFrameStep    the busy run's whole frame: particles, armatures, drawing
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureDataCache.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/files/FileUtils.h"
#include "engine/particles/EmitterDataCache.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/platform/Platform.h"
#include "engine/platform/sdl/SdlRenderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/LayoutReader.h"
#include "game/app/AssetPaths.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The headless platform over the packaged assets, with the five sheets loaded as the
// launch loads them, and an empty running scene.
class Stage {
public:
    explicit Stage(benchmark::State& state) {
        eng::setLogMinLevel(eng::LogLevel::Error);
        eng::Director& director = eng::Director::getInstance();
        director.reset();
        director.setDesignResolution(540, 960);
        director.setAnimationInterval(kFrame);
        eng::FileUtils& files = eng::FileUtils::getInstance();
        files.setAssetRoot(PURR_ASSETS);
        files.setSearchPaths(AssetPaths::kSearchPaths);
        if (!files.exists("GameLayer.csb") || !files.exists("m1_bk.png") || !files.exists("renzhe.ExportJson")) {
            state.SkipWithError("no packaged assets (GameLayer.csb, m1_bk.png, renzhe.ExportJson) under " PURR_ASSETS);
            return;
        }
        platform_ = eng::createPlatform({.headless = true});
        if (!platform_) {
            state.SkipWithError("no headless platform");
            return;
        }
        for (const char* sheet : AssetPaths::kSpriteSheets)
            eng::SpriteFrameCache::getInstance().addSpriteFramesWithFile(sheet);
        eng::ParticleSystem::seed(7);
        scene_ = eng::Scene::create();
        director.runWithScene(scene_);
        director.step(kFrame);   // the scene is running
    }
    ~Stage() {
        eng::Director::getInstance().reset();
        eng::SpriteFrameCache::getInstance().clear();
        eng::ArmatureDataCache::getInstance().clear();
        eng::EmitterDataCache::getInstance().clear();
        platform_.reset();
        eng::TextureCache::getInstance().clear();
        eng::setLogMinLevel(eng::LogLevel::Debug);
    }
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    bool ok() const { return platform_ != nullptr; }
    eng::Scene* scene() const { return scene_; }
    eng::SdlRenderer& renderer() const { return static_cast<eng::SdlRenderer&>(platform_->getRenderer()); }
    void step(int frames = 1) const {
        for (int i = 0; i < frames; ++i) eng::Director::getInstance().step(kFrame);
    }
    void screenshot(const std::string& path) const { platform_->saveScreenshot(path); }
    // One frame's drawing, as Director::step draws it.
    void draw() const {
        eng::Renderer& r = platform_->getRenderer();
        r.beginFrame(eng::Color4B{0, 0, 0, 255});
        scene_->visit(r, eng::DrawState{});
        r.endFrame();
    }

private:
    std::unique_ptr<eng::Platform> platform_;
    eng::Scene* scene_ = nullptr;
};

eng::Sprite* place(eng::Node* parent, eng::Sprite* s, eng::Vec2 at, eng::Vec2 anchor, int z) {
    s->setAnchorPoint(anchor);
    s->setPosition(at);
    parent->addChild(s, z);
    return s;
}

// ---- one picture of a kind ------------------------------------------------------

struct PictureKind {
    const char* name;
    const char* file;     // "" for the clear alone
    float scale;
    std::uint8_t opacity;
};

const PictureKind kPictureKinds[] = {
    {"clear", "", 1, 255},
    {"fullscreen_no_alpha", "bg_menu.png", 1, 255},      // RGB: the menus' background, the run's back layer
    {"fullscreen_alpha", "m1_bk2.png", 1, 255},          // RGBA: the run's front layer
    {"wall_no_alpha", "m1.png", 1, 255},                 // RGB 48 x 960: one wall strip
    {"panel", "card_pause.png", 1, 255},                 // a dialog's card
    {"panel_scaled_up", "card_pause.png", 1.1f, 255},    // ... growing in
    {"panel_scaled_down", "card_pause.png", 0.9f, 255},
    {"panel_faded", "card_pause.png", 1, 200},           // ... fading
};

void BM_RenderPicture(benchmark::State& state, const PictureKind& kind) {
    Stage stage(state);
    if (!stage.ok()) return;
    if (*kind.file) {
        eng::Sprite* s = place(stage.scene(), eng::Sprite::create(kind.file), {270, 480}, {0.5f, 0.5f}, 0);
        s->setScale(kind.scale);
        s->setOpacity(kind.opacity);
    }
    stage.step();
    for (auto _ : state) stage.draw();
}

[[maybe_unused]] const bool kPicturesRegistered = [] {
    for (const PictureKind& kind : kPictureKinds)
        benchmark::RegisterBenchmark((std::string("BM_RenderPicture/") + kind.name).c_str(), BM_RenderPicture, kind)
            ->Unit(benchmark::kMillisecond);
    return true;
}();

// ---- the main menu ----------------------------------------------------------------

void BM_RenderMainMenuFrame(benchmark::State& state) {
    Stage stage(state);
    if (!stage.ok()) return;
    if (eng::Node* menu = eng::LayoutReader::load("MainLayer.csb")) stage.scene()->addChild(menu);
    stage.step();
    for (auto _ : state) stage.draw();
}
BENCHMARK(BM_RenderMainMenuFrame)->Unit(benchmark::kMillisecond);

// ---- the run at its busiest -----------------------------------------------------

// The 60 objects of the two chunks on screen, by level type: fruits (4 to 6) most of
// all, the harmful item (0), the two pick-ups (1, 2), the windmill pick-up (3, an
// armature) and obstacles of every width (7 to 12).
const int kObjectTypes[] = {4, 5, 6, 7, 4, 5, 8, 6, 9, 4, 0, 10, 5, 6, 11, 1, 4, 12, 2, 5, 3, 6, 7, 4, 9};

eng::Node* makeObject(int type) {
    eng::Node* object = eng::Node::create();
    if (type == 3) {
        eng::Armature* windmill = eng::Armature::create("dj3");
        windmill->play(0, true);
        object->addChild(windmill);
        return object;
    }
    const std::string frame = type >= 7   ? "zd" + std::to_string(type - 6) + ".png"
                              : type == 1 || type == 2 ? "dj" + std::to_string(type) + "a.png"
                                                       : "dj" + std::to_string(type) + ".png";
    object->addChild(eng::Sprite::createWithSpriteFrameName(frame));
    return object;
}

struct BusyRun {
    eng::ParticleSystem* bursts[2] = {nullptr, nullptr};

    explicit BusyRun(const Stage& stage) {
        eng::Node* layer = eng::Node::create();
        stage.scene()->addChild(layer);

        // the background, scrolled a little: both tiles of each layer show
        eng::Node* bg = eng::Node::create();
        layer->addChild(bg, 0);
        for (int k = 0; k < 2; ++k) {
            place(bg, eng::Sprite::create("m1_bk2.png"), {0, k * 960.0f - 200 - 75}, {0, 0}, 2);
            place(bg, eng::Sprite::create("m1_bk.png"), {0, k * 960.0f - 200 - 37.5f}, {0, 0}, 1);
        }
        for (auto [x, y, index] : {std::tuple{135.0f, 355.0f, 0}, {390.0f, 715.0f, 1}}) {
            eng::Armature* decor = eng::Armature::create("gameAnimation");
            decor->setPosition(x, y);
            decor->play(index, true);
            layer->addChild(decor, 1);
        }

        // two chunks (1920 high) stacked, the seam on screen: walls from 0 to 1920 each
        eng::Node* chunks[2];
        for (int c = 0; c < 2; ++c) {
            chunks[c] = eng::Node::create();
            chunks[c]->setPosition(0, c * 1920.0f - 1400);
            layer->addChild(chunks[c], 1);
            for (int row = 0; row <= 1; ++row) {
                place(chunks[c], eng::Sprite::create("m1.png"), {0, row * 960.0f}, {0, 0}, 0);
                place(chunks[c], eng::Sprite::create("m1.png"), {540, row * 960.0f}, {1, 0}, 0);
            }
        }
        // 60 objects over the screen, between the walls, each on the chunk under it
        eng::Node* fruit = nullptr;
        eng::Node* obstacle = nullptr;
        for (int i = 0; i < 60; ++i) {
            const int type = kObjectTypes[i % std::size(kObjectTypes)];
            const eng::Vec2 screen(105.0f + float(i % 5) * 82.0f, 60.0f + float(i / 5) * 76.0f);
            eng::Node* chunk = screen.y < 520 ? chunks[0] : chunks[1];
            eng::Node* object = makeObject(type);
            object->setPosition(screen - chunk->getPosition());
            chunk->addChild(object);
            if (type >= 4 && type <= 6 && !fruit) fruit = object;
            if (type >= 7 && !obstacle) obstacle = object;
        }

        eng::ParticleSystem* ambient = eng::ParticleSystem::create("monkeyParticle_6.plist");
        ambient->setPosition(270, 480);
        layer->addChild(ambient, 2);

        eng::Node* cat = eng::Node::create();   // on the right wall, facing left
        cat->setPosition(490, 300);
        layer->addChild(cat, 2);
        eng::Armature* catArmature = eng::Armature::create("renzhe");
        catArmature->play(0, true);
        catArmature->setBoneVisible("Layer7", false);   // no helmet
        catArmature->setBoneVisible("Layer5", false);
        catArmature->setBoneVisible("Layer6", false);
        catArmature->setScaleX(-1);
        cat->addChild(catArmature);

        if (eng::Node* hud = eng::LayoutReader::load("GameLayer.csb")) layer->addChild(hud, 3);

        // six seconds: the ambient system is full; then the bursts, a tenth of a second
        // old: all their particles are out
        stage.step(360);
        const char* burstFiles[2] = {"rParticle_2.plist", "rParticle_12.plist"};
        eng::Node* burstAt[2] = {fruit, obstacle};
        for (int b = 0; b < 2; ++b) {
            bursts[b] = eng::ParticleSystem::create(burstFiles[b]);
            burstAt[b]->addChild(bursts[b], 1);
        }
        stage.step(6);
    }
};

// Records the draws of one frame as the SDL calls the renderer makes for each:
// triangles (SDL_RenderGeometry) and, on the software renderer, copies and fills.
class DrawRecorder : public eng::Renderer, private eng::SdlRenderer::Sink {
public:
    struct Draw {
        SDL_Texture* texture = nullptr;   // triangles
        SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
        std::vector<SDL_Vertex> vertices;
        std::vector<int> indices;
        bool isCopy = false;
        eng::SdlRenderer::Copy copy;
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
        const bool indexed = idx && m > 0;
        router_.route(texture, v, n, indexed ? idx : nullptr, indexed ? m - m % 3 : n - n % 3, blend, real_, *this);
    }
    void endFrame() override {}
    std::vector<Draw> draws;

private:
    void triangles(SDL_Texture* texture, SDL_BlendMode blend, const SDL_Vertex* vertices, int vertexCount,
                   const int* indices, int indexCount) override {
        Draw d;
        d.texture = texture;
        d.blend = blend;
        d.vertices.assign(vertices, vertices + vertexCount);
        d.indices.assign(indices, indices + indexCount);
        draws.push_back(std::move(d));
    }
    void copy(const eng::SdlRenderer::Copy& c) override {
        Draw d;
        d.isCopy = true;
        d.copy = c;
        draws.push_back(std::move(d));
    }
    eng::SdlRenderer& real_;
    eng::SdlRenderer::Router router_;
};

// The floor: the recorded draws straight to SDL_Renderer, one call per draw.
void drawFloor(eng::SdlRenderer& renderer, const std::vector<DrawRecorder::Draw>& draws) {
    SDL_Renderer* sdl = renderer.getSdlRenderer();
    SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
    SDL_RenderClear(sdl);
    for (const DrawRecorder::Draw& d : draws) {
        if (d.isCopy) {
            renderer.issue(d.copy);
            continue;
        }
        if (d.texture) {
            SDL_SetTextureColorMod(d.texture, 255, 255, 255);
            SDL_SetTextureAlphaMod(d.texture, 255);
            SDL_SetTextureBlendMode(d.texture, d.blend);
        } else {
            SDL_SetRenderDrawBlendMode(sdl, d.blend);
        }
        SDL_RenderGeometry(sdl, d.texture, d.vertices.data(), int(d.vertices.size()), d.indices.data(),
                           int(d.indices.size()));
    }
    SDL_RenderFlush(sdl);
}

std::vector<DrawRecorder::Draw> recordFrame(const Stage& stage) {
    stage.draw();   // the renderer's mapping is the frame's
    DrawRecorder recorder(stage.renderer());
    recorder.beginFrame({});
    stage.scene()->visit(recorder, eng::DrawState{});
    return recorder.draws;
}

void BM_RenderBusyFrame(benchmark::State& state) {
    Stage stage(state);
    if (!stage.ok()) return;
    BusyRun run(stage);
    stage.draw();
    if (const char* shot = std::getenv("PURR_BENCH_SHOT")) stage.screenshot(shot);
    for (auto _ : state) stage.draw();

    // The engine and the floor in alternation, so that both see the same machine.
    const auto draws = recordFrame(stage);
    eng::SdlRenderer& sdl = stage.renderer();
    using Clock = std::chrono::steady_clock;
    Clock::duration engine{}, floor{};
    const int rounds = 200;
    for (int i = 0; i < rounds; ++i) {
        auto t0 = Clock::now();
        stage.draw();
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
    state.counters["sdl_calls"] = double(stage.renderer().getSdlCallsLastFrame());
    state.counters["particles"] = double(run.bursts[0]->getParticleCount() + run.bursts[1]->getParticleCount());
}
BENCHMARK(BM_RenderBusyFrame)->Unit(benchmark::kMillisecond);

void BM_RenderFloor(benchmark::State& state) {
    Stage stage(state);
    if (!stage.ok()) return;
    BusyRun run(stage);
    const auto draws = recordFrame(stage);
    eng::SdlRenderer& sdl = stage.renderer();
    for (auto _ : state) drawFloor(sdl, draws);
    state.counters["draws"] = double(draws.size());
}
BENCHMARK(BM_RenderFloor)->Unit(benchmark::kMillisecond);

// The whole frame at the busiest moment: everything moves, then everything is drawn.
// The bursts start again every half second (a fruit and an obstacle hit twice a second).
void BM_RenderBusyFrameStep(benchmark::State& state) {
    Stage stage(state);
    if (!stage.ok()) return;
    BusyRun run(stage);
    int frame = 0;
    for (auto _ : state) {
        if (++frame % 30 == 0)
            for (eng::ParticleSystem* burst : run.bursts) burst->resetSystem();
        stage.step();
    }
}
BENCHMARK(BM_RenderBusyFrameStep)->Unit(benchmark::kMillisecond);

}  // namespace
