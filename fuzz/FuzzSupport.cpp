#include "fuzz/FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/armature/ArmatureDataCache.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/files/FileUtils.h"
#include "engine/particles/EmitterDataCache.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "fuzz/NullRenderer.h"

namespace fuzz {

namespace {

// The first 24 bytes of a w × h PNG: signature and IHDR, all that sizing reads.
std::string pngHeader(unsigned w, unsigned h) {
    std::string s("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (unsigned v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8) s.push_back(static_cast<char>((v >> shift) & 0xff));
    s += std::string("\x08\x06\0\0\0", 5);
    return s;
}

const char* const kEmitter = R"(<plist version="1.0"><dict>
<key>maxParticles</key><integer>12</integer>
<key>particleLifespan</key><real>0.3</real>
<key>speed</key><real>40</real>
<key>startParticleSize</key><real>6</real>
<key>textureFileName</key><string>pic.png</string>
</dict></plist>
)";

const char* const kArmature = R"({"name": "arm",
 "bones": [{"name": "body", "displays": [{"frame": "a.png"}]},
           {"name": "tail", "parent": "body", "x": 4, "rotation": 30, "displays": [{"frame": "a.png"}, {"frame": "b.png"}]}],
 "animations": [{"name": "wag", "duration": 0.2,
                 "tracks": {"tail": [{"t": 0, "display": 0}, {"t": 0.1, "rotation": -30, "display": 1}]}}]}
)";

struct Env {
    std::string root;
    NullRenderer renderer;
    std::vector<LogLine> log;

    Env() {
        char tmpl[] = "/tmp/purr-fuzz-XXXXXX";
        if (!mkdtemp(tmpl)) {
            std::perror("mkdtemp");
            std::abort();
        }
        root = tmpl;
        std::ofstream(root + "/pic.png", std::ios::binary) << pngHeader(8, 8);
        std::ofstream(root + "/sheet.png", std::ios::binary) << pngHeader(64, 64);
        std::ofstream(root + "/e.plist") << kEmitter;
        std::ofstream(root + "/arm.ExportJson") << kArmature;
        eng::FileUtils::getInstance().setAssetRoot(root);
        eng::FileUtils::getInstance().setSearchPaths({});
        eng::setLogSink([this](eng::LogLevel, const std::string& tag, const std::string& message) {
            log.push_back({tag, message});
        });
        eng::TextureCache::getInstance().setRenderer(&renderer);
    }
    ~Env() {
        eng::Director::getInstance().setRenderer(nullptr);
        eng::TextureCache::getInstance().setRenderer(nullptr);
        eng::setLogSink(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

Env& env() {
    static Env e;
    return e;
}

}  // namespace

void beginInput() {
    Env& e = env();
    e.log.clear();
    eng::FileUtils::getInstance().forgetReports();   // each input's faults are said
    eng::Director& director = eng::Director::getInstance();
    director.setDesignResolution(540, 960);
    director.setFrameSize(540, 960);
    director.setRenderer(&e.renderer);
    eng::SpriteFrameCache& frames = eng::SpriteFrameCache::getInstance();
    frames.addSpriteFrame(eng::SpriteFrame::create("sheet.png", eng::Rect(0, 0, 8, 8), false, eng::Vec2(),
                                                   eng::Size(8, 8)),
                          "a.png");
    frames.addSpriteFrame(eng::SpriteFrame::create("sheet.png", eng::Rect(8, 0, 6, 10), true, eng::Vec2(1, -1),
                                                   eng::Size(8, 12)),
                          "b.png");
}

void endInput() {
    eng::Director::getInstance().reset();
    eng::AutoreleasePool::current().drain();
    eng::SpriteFrameCache::getInstance().clear();
    eng::TextureCache::getInstance().clear();
    eng::ArmatureDataCache::getInstance().clear();
    eng::EmitterDataCache::getInstance().clear();
}

std::string textOf(const std::uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

void writeAsset(const std::string& name, const std::string& text) {
    const std::string path = env().root + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    FUZZ_CHECK(out.good(), "can't write the scratch file " + path);
}

const std::vector<LogLine>& logLines() { return env().log; }

int logCount(const std::string& tag) {
    int n = 0;
    for (const LogLine& l : env().log) n += l.tag == tag;
    return n;
}

void fail(const char* file, int line, const std::string& what) {
    std::fprintf(stderr, "%s:%d: broken promise: %s\n", file, line, what.c_str());
    for (const LogLine& l : env().log) std::fprintf(stderr, "  log %s: %s\n", l.tag.c_str(), l.message.c_str());
    std::fflush(stderr);
    std::abort();
}

}  // namespace fuzz
