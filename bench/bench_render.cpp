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
//                           30-widget HUD of "GameLayer.csb" on top.
//                           With PURR_BENCH_SHOT=FILE it writes its frame there as PNG.
// BM_RenderBusyFrameStep    the busy run's whole frame: particles, armatures, drawing
// BM_RenderDialogOverRun    a dialog over the busy run, whole or with the kept picture
// BM_RenderCaptured/median  frames captured from the real autoplay run (purrdash
// BM_RenderCaptured/top     --capture-frames; PURR_CAPTURE names the file, by default
//                           build/perf/frames.capture, which make bench and make perf
//                           make): its median frame, and its slowest 1 %, drawn by the
//                           engine's renderer and by the floor (bench/floor: the same
//                           frames straight on SDL_Renderer, with SDL alone), in
//                           alternation. Counters: engine_ms and floor_ms a frame, their
//                           ratio, and how far the engine's pixels are from the floor's
//                           (the largest difference of a channel, and the pixels more
//                           than 3 apart, on the set's first frame). The engine draws
//                           them with its frame reuse off: a frame drawn again and again
//                           would otherwise be put back.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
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
#include "bench/floor/Floor.h"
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
        // A frame drawn again and again would be put back whole (see SdlRenderer.h):
        // these benchmarks measure the drawing; BM_RenderDialogOverRun measures the reuse.
        renderer().setFrameReuse(false);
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
    float rotation = 0;   // degrees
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
    {"panel_turned", "card_pause.png", 1, 255, 10},      // ... turned (the affine rasteriser)
    {"fullscreen_alpha_turned", "m1_bk2.png", 1, 255, 0.5f},
    {"darkening", "", 1, 128},                           // a dialog's half-black fill over the screen
};

void BM_RenderPicture(benchmark::State& state, const PictureKind& kind) {
    Stage stage(state);
    if (!stage.ok()) return;
    if (*kind.file) {
        eng::Sprite* s = place(stage.scene(), eng::Sprite::create(kind.file), {270, 480}, {0.5f, 0.5f}, 0);
        s->setScale(kind.scale);
        s->setOpacity(kind.opacity);
        s->setRotation(kind.rotation);
    } else if (kind.opacity < 255) {
        stage.scene()->addChild(eng::LayerColor::create(eng::Color4B{0, 0, 0, kind.opacity}));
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

void BM_RenderBusyFrame(benchmark::State& state) {
    Stage stage(state);
    if (!stage.ok()) return;
    BusyRun run(stage);
    stage.draw();
    if (const char* shot = std::getenv("PURR_BENCH_SHOT")) stage.screenshot(shot);
    for (auto _ : state) stage.draw();
    state.counters["sdl_calls"] = double(stage.renderer().getSdlCallsLastFrame());
    state.counters["particles"] = double(run.bursts[0]->getParticleCount() + run.bursts[1]->getParticleCount());
}
BENCHMARK(BM_RenderBusyFrame)->Unit(benchmark::kMillisecond);

// A dialog over the busy run (a half-black darkening and the pause card), frame after
// frame: the run's decorations and particles go on moving under it as in the game, the
// rest of the run stands still. /whole draws every frame whole, /reused puts back the
// picture of what stays the same (its counter: the draws the picture stood for).
void BM_RenderDialogOverRun(benchmark::State& state, bool reuse) {
    Stage stage(state);
    if (!stage.ok()) return;
    BusyRun run(stage);
    stage.scene()->addChild(eng::LayerColor::create(eng::Color4B{0, 0, 0, 128}), 10);
    place(stage.scene(), eng::Sprite::create("card_pause.png"), {270, 480}, {0.5f, 0.5f}, 11);
    stage.renderer().setFrameReuse(reuse);
    stage.step(3);
    for (auto _ : state) stage.step();
    state.counters["reused_draws"] = stage.renderer().getReusedDrawsLastFrame();
}
BENCHMARK_CAPTURE(BM_RenderDialogOverRun, whole, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderDialogOverRun, reused, true)->Unit(benchmark::kMillisecond);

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

// ---- frames captured from the real run, against the floor ------------------------

// A captured frame as the engine's renderer is given draws: design units, y up.
struct EngineFrame {
    struct Draw {
        eng::Texture* texture = nullptr;
        eng::BlendMode blend = eng::BlendMode::Normal;
        std::vector<eng::Vertex> vertices;
        std::vector<int> indices;
    };
    std::vector<Draw> draws;
};

EngineFrame toEngine(const floorbench::Frame& frame, const std::vector<eng::RefPtr<eng::Texture>>& textures,
                     float height) {
    EngineFrame out;
    auto design = [height](double x, double y) { return eng::Vec2(float(x), float(height - y)); };
    for (const floorbench::Item& it : frame.items) {
        EngineFrame::Draw d;
        d.texture = it.texture >= 0 ? textures[std::size_t(it.texture)].get() : nullptr;
        d.blend = it.blend == SDL_BLENDMODE_ADD ? eng::BlendMode::Additive : eng::BlendMode::Normal;
        const eng::Color4B c{it.color.r, it.color.g, it.color.b, it.color.a};
        if (it.kind == floorbench::Item::Tris) {
            for (const SDL_Vertex& v : it.vertices)
                d.vertices.push_back({design(v.position.x, v.position.y), {v.tex_coord.x, v.tex_coord.y},
                                      {v.color.r, v.color.g, v.color.b, v.color.a}});
        } else {
            const double a = it.angle * 3.14159265358979323846 / 180, cs = std::cos(a), sn = std::sin(a);
            const double cx = it.dst.x + it.dst.w / 2.0, cy = it.dst.y + it.dst.h / 2.0;
            const double hx[4] = {-it.dst.w / 2.0, it.dst.w / 2.0, it.dst.w / 2.0, -it.dst.w / 2.0};
            const double hy[4] = {-it.dst.h / 2.0, -it.dst.h / 2.0, it.dst.h / 2.0, it.dst.h / 2.0};
            float u0 = 0, u1 = 1, v0 = 0, v1 = 1;
            if (d.texture) {
                const float tw = float(d.texture->getWidth()), th = float(d.texture->getHeight());
                u0 = float(it.src.x) / tw, u1 = float(it.src.x + it.src.w) / tw;
                v0 = float(it.src.y) / th, v1 = float(it.src.y + it.src.h) / th;
                if (it.mirrored) std::swap(u0, u1);
            }
            const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
            for (int k = 0; k < 4; ++k)
                d.vertices.push_back(
                    {design(cx + hx[k] * cs - hy[k] * sn, cy + hx[k] * sn + hy[k] * cs), {us[k], vs[k]}, c});
            d.indices = {0, 1, 2, 0, 2, 3};
        }
        out.draws.push_back(std::move(d));
    }
    return out;
}

void BM_RenderCaptured(benchmark::State& state, const char* set) {
    const char* path = std::getenv("PURR_CAPTURE") ? std::getenv("PURR_CAPTURE") : PURR_CAPTURE;
    floorbench::Capture capture;
    std::string error;
    if (!floorbench::load(path, PURR_ASSETS, &capture, &error)) {
        state.SkipWithError(("no capture (" + error + "): make one with scripts/perf.sh or purrdash --headless "
                             "--autoplay --frames 36000 --frame-stats F --capture-frames " + std::string(path))
                                .c_str());
        return;
    }
    Stage stage(state);
    if (!stage.ok()) return;
    eng::SdlRenderer& renderer = stage.renderer();
    renderer.setFrameReuse(false);
    std::vector<eng::RefPtr<eng::Texture>> textures;
    for (const std::string& file : capture.textures) textures.emplace_back(renderer.createTexture(file));
    std::vector<const floorbench::Frame*> frames;
    std::vector<EngineFrame> engineFrames;
    for (const floorbench::Frame& f : capture.frames) {
        if (f.set != set) continue;
        frames.push_back(&f);
        engineFrames.push_back(toEngine(f, textures, float(capture.height)));
    }
    if (frames.empty()) {
        state.SkipWithError("the capture has no such frames");
        return;
    }
    floorbench::Floor floor(capture);
    if (!floor.ok()) {
        state.SkipWithError(floor.error().c_str());
        return;
    }
    auto drawEngine = [&](const EngineFrame& f) {
        renderer.beginFrame(eng::Color4B{0, 0, 0, 255});
        for (const EngineFrame::Draw& d : f.draws)
            renderer.drawTriangles(d.texture, d.vertices.data(), int(d.vertices.size()),
                                   d.indices.empty() ? nullptr : d.indices.data(), int(d.indices.size()), d.blend);
        renderer.endFrame();
    };
    // between frames the renderer readies its pictures (their spans), one a frame
    for (std::size_t i = 0; i < textures.size() + 2; ++i) drawEngine(engineFrames[i % engineFrames.size()]);

    using Clock = std::chrono::steady_clock;
    double engineS = 0, floorS = 0;
    long drawn = 0;
    for (auto _ : state) {
        double engineRound = 0;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            const auto t0 = Clock::now();
            drawEngine(engineFrames[i]);
            const auto t1 = Clock::now();
            floor.draw(*frames[i]);
            const auto t2 = Clock::now();
            engineRound += std::chrono::duration<double>(t1 - t0).count();
            floorS += std::chrono::duration<double>(t2 - t1).count();
            ++drawn;
        }
        engineS += engineRound;
        state.SetIterationTime(engineRound / double(frames.size()));   // a frame's, as the unit says
    }
    // how far apart their pixels are, on the set's first frame
    drawEngine(engineFrames[0]);
    floor.draw(*frames[0]);
    int maxDiff = 0;
    long over = 0;
    SDL_Surface* shown = renderer.readFrame();
    SDL_Surface* theirs = SDL_ConvertSurfaceFormat(floor.surface(), SDL_PIXELFORMAT_RGBA32, 0);
    for (int y = 0; shown && theirs && y < shown->h && y < theirs->h; ++y)
        for (int x = 0; x < shown->w && x < theirs->w; ++x) {
            const auto* a = static_cast<const Uint8*>(shown->pixels) + y * shown->pitch + x * 4;
            const auto* b = static_cast<const Uint8*>(theirs->pixels) + y * theirs->pitch + x * 4;
            int m = 0;
            for (int k = 0; k < 3; ++k) m = std::max(m, std::abs(int(a[k]) - int(b[k])));
            maxDiff = std::max(maxDiff, m);
            over += m > 3;
        }
    SDL_FreeSurface(theirs);
    SDL_FreeSurface(shown);
    state.counters["frames"] = double(frames.size());
    state.counters["engine_ms"] = engineS * 1000 / double(drawn);
    state.counters["floor_ms"] = floorS * 1000 / double(drawn);
    state.counters["ratio"] = engineS / floorS;
    state.counters["max_diff"] = maxDiff;
    state.counters["pixels_over_3"] = double(over);
}

[[maybe_unused]] const bool kCapturedRegistered = [] {
    // a fixed number of rounds over the set: a round of the slowest 1 % is some 360 frames
    for (auto [set, rounds] : {std::pair<const char*, int>{"median", 400}, {"top", 4}})
        benchmark::RegisterBenchmark((std::string("BM_RenderCaptured/") + set).c_str(), BM_RenderCaptured, set)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(rounds);
    return true;
}();

}  // namespace
