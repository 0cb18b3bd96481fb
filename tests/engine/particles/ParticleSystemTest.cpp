// Particle systems: emitter files (good, partial, broken) read once per name,
// emission over time, blending, node-space drawing, pausing and the private random
// source.
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/files/FileUtils.h"
#include "engine/particles/EmitterDataCache.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/RecordingRenderer.h"
#include "tests/support/TestFiles.h"

namespace {

using eng::ParticleSystem;

// An emitter file from key/value lines; values are written as given.
std::string emitter(const std::map<std::string, std::string>& keys) {
    // Nothing is escaped or checked, so each value has to be a complete element, such as real()
    // and str() make. That also lets a test put in a wrong one on purpose. Keys come out in the
    // sorted order of the map.
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n";
    for (const auto& [k, v] : keys) s += "  <key>" + k + "</key>" + v + "\n";
    return s + "</dict></plist>\n";
}
// std::to_string writes six decimals, so 0.5 becomes <real>0.500000</real> and whole numbers get a
// fraction too.
std::string real(double v) { return "<real>" + std::to_string(v) + "</real>"; }
std::string str(const std::string& v) { return "<string>" + v + "</string>"; }

// A finite emitter: 10 particles per second for 1 s, each living 5 s.
std::map<std::string, std::string> finiteKeys() {
    // Gives 10 particles in all, far below the limit of 100, and none dies before 5 s. Tests can
    // therefore read the particle count as ten times the emission time.
    return {{"maxParticles", real(100)},      {"duration", real(1)},
            {"emissionRate", real(10)},       {"particleLifespan", real(5)},
            {"speed", real(50)},              {"speedVariance", real(20)},
            {"angleVariance", real(180)},     {"startParticleSize", real(8)},
            {"finishParticleSize", real(2)},  {"textureFileName", str("dot.png")},
            {"blendFuncSource", real(770)},   {"blendFuncDestination", real(771)}};
}

// Counts the opening of files in one folder (inotify). Ask after each step: two
// openings of the same file not yet counted would be told as one.
class OpenCounter {
public:
    // Non-blocking, so that the read in opened() comes back at once when no event is waiting
    // instead of hanging the test.
    explicit OpenCounter(const std::string& dir) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (fd_ >= 0 && inotify_add_watch(fd_, dir.c_str(), IN_OPEN) < 0) {
            close(fd_);
            // Marks the counter as unusable: ok() turns false and the destructor does not close
            // the descriptor a second time.
            fd_ = -1;
        }
    }
    ~OpenCounter() {
        if (fd_ >= 0) close(fd_);
    }
    bool ok() const { return fd_ >= 0; }
    // How often `name` was opened since the last call (the others' openings are dropped).
    int opened(const std::string& name) {
        int n = 0;
        // Aligned because the bytes are read in place as inotify_event records.
        alignas(inotify_event) char buf[4096];
        ssize_t len;
        // Drains the whole queue. The loop ends when read returns -1 because nothing is left, so
        // the next call starts from zero.
        while ((len = read(fd_, buf, sizeof buf)) > 0) {
            for (char* p = buf; p < buf + len;) {
                const auto* e = reinterpret_cast<const inotify_event*>(p);
                // An event without a name has length 0 and concerns the folder itself. The name is
                // padded with zero bytes, and the comparison stops at the first of them.
                if (e->len > 0 && name == e->name) ++n;
                // Records differ in length: a fixed header, then `len` bytes of name with its
                // padding. A step of the header size alone would land inside the name.
                p += sizeof(inotify_event) + e->len;
            }
        }
        return n;
    }

private:
    int fd_;
};

class ParticleSystemTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Both caches are singletons that outlive a test, so emitter data or pictures from an
        // earlier one could be found again under the same name.
        eng::EmitterDataCache::getInstance().clear();
        eng::TextureCache::getInstance().clear();
        eng::TextureCache::getInstance().setRenderer(&renderer_);
        // White and 4 pixels wide, so a rectangle 2 wide covers half of it, which is the 0.5 that
        // the uv checks expect.
        assets_.writePng("dot.png", 4, 4, {{0, 0, 4, 4, {255, 255, 255, 255}}});
        scene_ = eng::Scene::create();
        eng::Director::getInstance().runWithScene(scene_);
        eng::Director::getInstance().setRenderer(&renderer_);
        ParticleSystem::seed(1);
    }
    void TearDown() override {
        // The renderer is a member of this fixture while the Director and the texture cache live
        // on, so both must let go of the pointer before the fixture is destroyed.
        eng::Director::getInstance().setRenderer(nullptr);
        eng::TextureCache::getInstance().clear();
        eng::TextureCache::getInstance().setRenderer(nullptr);
        eng::EmitterDataCache::getInstance().clear();
        EngineTest::TearDown();
    }

    void write(const std::string& name, const std::string& content) { assets_.write(name, content); }
    // A system from a file written now, added to the running scene.
    ParticleSystem* start(const std::string& name, const std::string& content) {
        write(name, content);
        ParticleSystem* ps = ParticleSystem::create(name);
        scene_->addChild(ps);
        return ps;
    }
    // With the default frame of 0.1 s, ten steps make one second.
    void steps(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i) eng::Director::getInstance().step(dt);
    }
    int drawnParticles() const {
        int n = 0;
        // Each particle is a quad of four vertices, so 40 vertices count as 10 particles. The
        // counts expected in the tests are those of the last frame drawn.
        for (const auto& c : renderer_.draws) n += static_cast<int>(c.vertices.size()) / 4;
        return n;
    }

    // The warnings and errors logged since the last clearLog().
    std::vector<std::string> problems() const {
        // A log line starts with the letter of its level, and only W and E are picked out.
        std::vector<std::string> out;
        for (const std::string& line : logLines())
            if (line[0] == 'W' || line[0] == 'E') out.push_back(line);
        return out;
    }

    TempAssetRoot assets_{"particles"};
    RecordingRenderer renderer_;
    eng::Scene* scene_ = nullptr;
};

TEST_F(ParticleSystemTest, BrokenFileLogsOneLineAndGivesAnEmptySystem) {
    // Four ways to fail: no file at all (null content is never written), text that is no property
    // list, a list cut off in the middle, and a valid list whose root is an array instead of a
    // dictionary.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"missing.plist", nullptr},
        {"text.plist", "this is not a property list"},
        {"cut.plist", "<plist version=\"1.0\"><dict><key>maxParticles</key><real>5"},
        {"array.plist", "<plist version=\"1.0\"><array><real>1</real></array></plist>"},
    };
    for (const auto& [name, content] : cases) {
        SCOPED_TRACE(name);
        clearLog();
        if (content) write(name, content);
        ParticleSystem* ps = ParticleSystem::create(name);
        ASSERT_NE(ps, nullptr);
        scene_->addChild(ps);
        steps(5);
        // Exactly one line for creating the system and running five frames, so neither updating
        // nor drawing repeats the warning.
        ASSERT_EQ(problems().size(), 1u);
        EXPECT_NE(problems()[0].find(name), std::string::npos) << problems()[0];
        EXPECT_EQ(problems()[0][0], 'W') << "a missing or broken asset is a warning: " << problems()[0];
        EXPECT_TRUE(ps->isEmpty());
        EXPECT_FALSE(ps->isActive());
        EXPECT_EQ(ps->getParticleCount(), 0);
        EXPECT_EQ(drawnParticles(), 0);
        ps->resetSystem();          // an empty system stays empty
        steps(2);
        EXPECT_EQ(ps->getParticleCount(), 0);
        ps->removeFromParent();
        // Told once, not once per system; clear() forgets it, and it is told again.
        EXPECT_TRUE(ParticleSystem::create(name)->isEmpty());
        EXPECT_EQ(problems().size(), 1u);
        eng::EmitterDataCache::getInstance().clear();
        EXPECT_TRUE(ParticleSystem::create(name)->isEmpty());
        EXPECT_EQ(problems().size(), 2u);
    }
}

TEST_F(ParticleSystemTest, TheFileIsReadOnceUntilTheCacheIsCleared) {
    OpenCounter files(assets_.path());
    ASSERT_TRUE(files.ok());
    auto keys = finiteKeys();
    write("fx.plist", emitter(keys));
    // Writing the file opens it as well. Asking here throws that event away, so that the next
    // count covers only what create() does.
    files.opened("fx.plist");
    // Owned by the pool alone, as it is never added to the scene. It is still valid at the end
    // because no frame is stepped in this test.
    ParticleSystem* first = ParticleSystem::create("fx.plist");
    EXPECT_EQ(files.opened("fx.plist"), 1);

    // Changed on disk: the systems made now have what was read first, and read nothing.
    keys["maxParticles"] = real(7);
    write("fx.plist", emitter(keys));
    files.opened("fx.plist");
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ParticleSystem* again = ParticleSystem::create("fx.plist");
        EXPECT_EQ(files.opened("fx.plist"), 0);
        // The file on disk says 7 by now; 100 is what was read the first time.
        EXPECT_EQ(again->getTotalParticles(), 100);
        EXPECT_NE(again->getTexture(), nullptr);
    }

    eng::EmitterDataCache::getInstance().clear();
    EXPECT_EQ(ParticleSystem::create("fx.plist")->getTotalParticles(), 7);
    EXPECT_EQ(files.opened("fx.plist"), 1);
    EXPECT_EQ(first->getTotalParticles(), 100);     // a system keeps what it was made with

    // Text given in memory is parsed as it is, never through the cache.
    keys["maxParticles"] = real(3);
    EXPECT_EQ(ParticleSystem::createFromText(emitter(keys), "fx.plist")->getTotalParticles(), 3);
    // Still 7 and not 3: parsing text under the same name did not replace the cached entry.
    EXPECT_EQ(ParticleSystem::create("fx.plist")->getTotalParticles(), 7);
    EXPECT_TRUE(problems().empty());
}

TEST_F(ParticleSystemTest, SystemsOfOneFileRunApart) {
    write("burst.plist", emitter(finiteKeys()));
    ParticleSystem* plain = ParticleSystem::create("burst.plist");
    ParticleSystem* changed = ParticleSystem::create("burst.plist");
    // 10 per second for 0.3 s gives 3 particles, and with a life of 5 s they are all still there
    // after one second.
    changed->setDuration(0.3f);
    changed->setBlendAdditive(true);
    changed->setTextureWithRect("dot.png", eng::Rect(0, 0, 2, 4));
    changed->setPosition(100, 0);
    scene_->addChild(plain);
    scene_->addChild(changed);
    steps(10);
    EXPECT_EQ(plain->getParticleCount(), 10);
    EXPECT_EQ(changed->getParticleCount(), 3);
    // One draw for each system, in the order they were added, so index 0 is `plain` and index 1 is
    // `changed`.
    ASSERT_EQ(renderer_.draws.size(), 2u);
    EXPECT_EQ(renderer_.draws[0].blend, eng::BlendMode::Normal);
    EXPECT_EQ(renderer_.draws[1].blend, eng::BlendMode::Additive);
    const auto& a = renderer_.draws[0].vertices;
    const auto& b = renderer_.draws[1].vertices;
    // Vertices 0 and 1 are the two ends of one horizontal edge, so the difference of their u is
    // the share of the picture's width in use.
    EXPECT_FLOAT_EQ(a[1].uv.x - a[0].uv.x, 1.0f);   // the whole picture
    EXPECT_FLOAT_EQ(b[1].uv.x - b[0].uv.x, 0.5f);   // the rectangle it was given
    // A system made afterwards has the file's settings, not the changed one's.
    ParticleSystem* later = ParticleSystem::create("burst.plist");
    EXPECT_FLOAT_EQ(later->getDuration(), 1.0f);
    EXPECT_FALSE(later->isBlendAdditive());
}

TEST_F(ParticleSystemTest, MissingKeysUseDefaults) {
    ParticleSystem* ps = start("few.plist", emitter({{"maxParticles", real(10)},
                                                     {"particleLifespan", real(2)}}));
    EXPECT_TRUE(problems().empty());
    EXPECT_FALSE(ps->isEmpty());
    EXPECT_EQ(ps->getTotalParticles(), 10);
    // No rate is given, so it is worked out as 10 particles / 2 s = 5 per second, the rate at
    // which the system just stays full.
    EXPECT_FLOAT_EQ(ps->getEmissionRate(), 5.0f);   // maxParticles / particleLifespan
    // A duration of -1 means emission without end, which is why the system is still active after
    // its first second.
    EXPECT_FLOAT_EQ(ps->getDuration(), -1.0f);
    EXPECT_FALSE(ps->isBlendAdditive());
    steps(10);                                      // 1 s at 5 per second
    EXPECT_EQ(ps->getParticleCount(), 5);
    EXPECT_TRUE(ps->isActive());
    // No picture named: particles are drawn as squares of their colour.
    ASSERT_EQ(renderer_.draws.size(), 1u);
    EXPECT_EQ(renderer_.draws[0].texture, nullptr);
    EXPECT_EQ(drawnParticles(), 5);
}

TEST_F(ParticleSystemTest, BadValuesLogOneLineAndKeepTheRest) {
    auto keys = finiteKeys();
    // Three kinds of bad value: text where a number belongs, a number that is no known emitter
    // type, and a dictionary in place of a number. Together they must give one line, not three.
    keys["maxParticles"] = str("lots");
    keys["emitterType"] = real(7);
    keys["speed"] = "<dict/>";
    ParticleSystem* ps = start("bad.plist", emitter(keys));
    ASSERT_EQ(problems().size(), 1u);
    EXPECT_NE(problems()[0].find("bad.plist"), std::string::npos);
    EXPECT_NE(problems()[0].find("maxParticles"), std::string::npos) << problems()[0];
    // The default happens to equal the value in finiteKeys(), so it is the logged line that shows
    // the text was turned down.
    EXPECT_EQ(ps->getTotalParticles(), 100);        // the default
    EXPECT_FLOAT_EQ(ps->getEmissionRate(), 10.0f);  // the file's
    steps(10);
    EXPECT_EQ(ps->getParticleCount(), 10);
    // Another system of the file has the same settings and tells nothing more.
    EXPECT_EQ(ParticleSystem::create("bad.plist")->getTotalParticles(), 100);
    EXPECT_EQ(problems().size(), 1u);
}

TEST_F(ParticleSystemTest, MissingTextureLogsOnceAndDrawsNothing) {
    auto keys = finiteKeys();
    keys["textureFileName"] = str("nowhere.png");
    ParticleSystem* ps = start("notex.plist", emitter(keys));
    // The line comes from making the system, before any frame has been drawn.
    ASSERT_EQ(problems().size(), 1u);
    EXPECT_NE(problems()[0].find("nowhere.png"), std::string::npos) << problems()[0];
    ps->setTextureWithRect("nowhere.png", eng::Rect(0, 0, 2, 4));   // the same picture again: said already
    EXPECT_EQ(problems().size(), 1u);
    steps(3);
    EXPECT_EQ(ps->getParticleCount(), 3);           // the system runs
    EXPECT_TRUE(renderer_.draws.empty());           // but shows nothing

    // A picture given later, cut to a rectangle, makes it visible.
    ps->setTextureWithRect("dot.png", eng::Rect(0, 0, 2, 4));
    // The system kept running unseen, so one more frame is enough to show it, with no reset.
    steps(1);
    ASSERT_EQ(renderer_.draws.size(), 1u);
    ASSERT_NE(renderer_.draws[0].texture, nullptr);
    const auto& v = renderer_.draws[0].vertices;
    EXPECT_FLOAT_EQ(v[1].uv.x - v[0].uv.x, 0.5f);   // half the picture's width
    EXPECT_EQ(problems().size(), 1u);
}

TEST_F(ParticleSystemTest, FiniteSystemEmitsForItsDurationThenFinishes) {
    ParticleSystem* ps = start("burst.plist", emitter(finiteKeys()));
    ps->setAutoRemoveOnFinish(true);
    // Auto-remove drops the scene's share when the system finishes, and the test reads the system
    // after that. The release() at the end gives this share back.
    ps->retain();
    steps(5);
    EXPECT_EQ(ps->getParticleCount(), 5);
    EXPECT_EQ(drawnParticles(), 5);
    steps(5);
    EXPECT_EQ(ps->getParticleCount(), 10);
    // The tenth step reaches the duration of 1 s: emission is over although all ten particles are
    // still alive.
    EXPECT_FALSE(ps->isActive());
    steps(20);                                      // no more emission after 1 s
    EXPECT_EQ(ps->getParticleCount(), 10);
    EXPECT_EQ(ps->getParent(), scene_);
    // Now at 7 s. The last particle was born at about 1 s and is gone by about 6 s.
    steps(40);                                      // every particle has lived its 5 s
    EXPECT_EQ(ps->getParticleCount(), 0);
    EXPECT_EQ(ps->getParent(), nullptr);            // removed itself when done

    // A finished system can be started again, even after it has taken itself out of the scene.
    ps->resetSystem();
    EXPECT_TRUE(ps->isActive());
    ps->release();
}

TEST_F(ParticleSystemTest, StopSystemEndsEmissionAndLetsParticlesDie) {
    auto keys = finiteKeys();
    // Emission never ends by itself here, so only stopSystem() can make the system inactive.
    keys["duration"] = real(-1);
    keys["particleLifespan"] = real(0.5);
    keys["emissionRate"] = real(8);                 // one a frame at 1/8 s
    ParticleSystem* ps = start("stream.plist", emitter(keys));
    // 1/8 s is exact in binary, so each frame emits exactly one particle with no rounding drift. A
    // life of 0.5 s is four frames, which leaves all four alive here.
    steps(4, 0.125f);
    EXPECT_EQ(ps->getParticleCount(), 4);
    ps->stopSystem();
    EXPECT_FALSE(ps->isActive());
    steps(2, 0.125f);
    // At 0.75 s the first two have passed their 0.5 s. The other two follow within the next two
    // frames.
    EXPECT_EQ(ps->getParticleCount(), 2);           // the two youngest still live
    steps(2, 0.125f);
    EXPECT_EQ(ps->getParticleCount(), 0);
    EXPECT_EQ(ps->getParent(), scene_);             // auto-remove is off by default
}

TEST_F(ParticleSystemTest, BlendFollowsTheFile) {
    const std::vector<std::pair<double, eng::BlendMode>> cases = {
        {1, eng::BlendMode::Additive}, {771, eng::BlendMode::Normal}};
    for (const auto& [dst, mode] : cases) {
        SCOPED_TRACE(dst);
        auto keys = finiteKeys();
        keys["blendFuncDestination"] = real(dst);
        // Each case needs its own file name, because the emitter data is cached by name and the
        // second case would otherwise get the settings of the first.
        ParticleSystem* ps = start("blend" + std::to_string(static_cast<int>(dst)) + ".plist", emitter(keys));
        EXPECT_EQ(ps->isBlendAdditive(), mode == eng::BlendMode::Additive);
        steps(2);
        ASSERT_EQ(renderer_.draws.size(), 1u);
        EXPECT_EQ(renderer_.draws[0].blend, mode);
        // Off the scene, so that the next case again finds a single draw.
        ps->removeFromParent();
    }
}

TEST_F(ParticleSystemTest, ParticlesLiveInTheSystemsNodeSpace) {
    auto keys = finiteKeys();
    // Without speed or variance a particle stays where it was emitted, so the centre of its quad
    // is the position of the system.
    keys["speed"] = real(0);
    keys["speedVariance"] = real(0);
    eng::Node* holder = eng::Node::create();
    holder->setPosition(100, 200);
    scene_->addChild(holder);
    write("still.plist", emitter(keys));
    ParticleSystem* ps = ParticleSystem::create("still.plist");
    ps->setPosition(10, 20);
    holder->addChild(ps);
    steps(1);
    ASSERT_EQ(drawnParticles(), 1);
    // Vertices 0 and 2 are opposite corners, so their midpoint is the centre of the first quad. It
    // reads the current draws at each call and can be used again after another step.
    auto centre = [&] {
        const auto& v = renderer_.draws[0].vertices;
        return eng::Vec2((v[0].position.x + v[2].position.x) / 2,
                         (v[0].position.y + v[2].position.y) / 2);
    };
    // The offsets add up: 100 + 10 across and 200 + 20 up. After the parent moves to (300, 50) the
    // same sum gives 310 and 70.
    EXPECT_NEAR(centre().x, 110, 1e-3);
    EXPECT_NEAR(centre().y, 220, 1e-3);
    // Moving the parent carries the living particles with it.
    holder->setPosition(300, 50);
    steps(1);
    ASSERT_EQ(drawnParticles(), 2);
    EXPECT_NEAR(centre().x, 310, 1e-3);
    EXPECT_NEAR(centre().y, 70, 1e-3);
}

TEST_F(ParticleSystemTest, PausingTheNodeFreezesTheSystem) {
    ParticleSystem* ps = start("burst.plist", emitter(finiteKeys()));
    steps(3);
    ps->pause();
    steps(10);
    // Ten frames, a full second, pass while paused, yet the count stays at the 3 from the first
    // 0.3 s. The remaining 0.7 s after resume() bring it to 10.
    EXPECT_EQ(ps->getParticleCount(), 3);
    EXPECT_TRUE(ps->isActive());                    // its duration did not run out
    ps->resume();
    steps(7);
    EXPECT_EQ(ps->getParticleCount(), 10);
    EXPECT_FALSE(ps->isActive());
}

TEST_F(ParticleSystemTest, SeedGivesTheSameRunAndLeavesLrand48Alone) {
    write("burst.plist", emitter(finiteKeys()));
    // Seeds, runs a fresh system for 8 frames and returns the x and y of every vertex in the last
    // one. The system is removed afterwards, so the next run records only its own particles.
    auto run = [&](unsigned seed) {
        ParticleSystem::seed(seed);
        ParticleSystem* ps = ParticleSystem::create("burst.plist");
        scene_->addChild(ps);
        steps(8);
        std::vector<float> out;
        for (const auto& c : renderer_.draws)
            for (const auto& v : c.vertices) out.insert(out.end(), {v.position.x, v.position.y});
        ps->removeFromParent();
        return out;
    };

    srand48(1234);
    // Elements in braces are evaluated from left to right, so these are the first three numbers of
    // the sequence in order.
    long expected[3] = {lrand48(), lrand48(), lrand48()};
    // Starts the same sequence again, this time with a particle run between the draws. If a run
    // took even one number from lrand48, the later values would shift and no longer match.
    srand48(1234);
    long drawn[3];
    drawn[0] = lrand48();
    std::vector<float> first = run(42);
    drawn[1] = lrand48();
    std::vector<float> second = run(42);
    drawn[2] = lrand48();
    std::vector<float> other = run(43);

    EXPECT_EQ(std::vector<long>(drawn, drawn + 3), std::vector<long>(expected, expected + 3));
    // Without this, two runs that drew nothing would pass as equal.
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, second);
    EXPECT_NE(first, other);
}

}  // namespace
