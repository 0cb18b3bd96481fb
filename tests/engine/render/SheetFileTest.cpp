// Sprite sheets with faults, the property-list reader under them, and the texture cache.
#include <filesystem>

#include "engine/base/Plist.h"
#include "engine/files/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/TextureCache.h"
#include "tests/engine/render/RenderFixture.h"

using eng::SpriteFrameCache;

namespace {

// Writes small sprite sheets and PNGs to disk, loads them through the sprite frame and texture
// caches, and checks what comes back and what was logged. The property-list parser is also driven
// directly with strings, without the fixture, and the last test asks the renderer for text
// textures. The caches are process-wide singletons and the log accumulates, so counts of entries
// and log lines hold only if both start empty. A sheet's own faults are expected as log lines,
// while the parser reports its faults through an error string.
std::string frameEntry(const std::string& name, const std::string& rect, bool rotated = false) {
    return "<key>" + name + "</key><dict><key>frame</key><string>" + rect +
           "</string><key>offset</key><string>{0,0}</string><key>rotated</key>" +
           (rotated ? "<true/>" : "<false/>") + "<key>sourceSize</key><string>{8,8}</string></dict>\n";
}

std::string sheet(const std::string& frames, const std::string& metadata =
                                                 "<key>textureFileName</key><string>t.png</string>"
                                                 "<key>size</key><string>{64,64}</string>") {
    return "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict>\n<key>frames</key><dict>\n" + frames +
           "</dict>\n<key>metadata</key><dict>" + metadata + "</dict>\n</dict></plist>\n";
}

}  // namespace

// Every broken sheet gets exactly one log line naming the file, and what could be read is loaded.
TEST_F(RenderTest, BrokenSheetsLogOneLineAndLoadWhatCouldBeRead) {
    writePng("t.png", 64, 64, {{0, 0, 64, 64, kWhite}});
    const std::string good = frameEntry("a.png", "{{0,0},{8,8}}") + frameEntry("b.png", "{{8,0},{8,8}}");
    const std::string full = sheet(good + frameEntry("c.png", "{{16,0},{8,8}}"));
    // `frames` has to list the complete cache content, because its length is compared with the
    // cache size. `logSays` is only a fragment searched for within the line.
    struct Case {
        const char* what;
        std::string text;            // nullptr-like "" with `write` false: no file at all
        bool write;
        int loaded;
        std::vector<std::string> frames;
        const char* logSays;
    };
    const Case cases[] = {
        {"cut short in the third frame", full.substr(0, full.find("c.png") + 40), true, 2, {"a.png", "b.png"},
         "line 6"},
        {"a rectangle that is not one", sheet(good + frameEntry("c.png", "{{16,0},{8}}")), true, 2,
         {"a.png", "b.png"}, "frame 'c.png' (line 6): bad frame '{{16,0},{8}}'"},
        {"a frame outside the texture", sheet(good + frameEntry("c.png", "{{60,0},{8,8}}")), true, 2,
         {"a.png", "b.png"}, "outside the 64x64 texture"},
        {"a turned frame that only fits upright", sheet(good + frameEntry("c.png", "{{0,60},{8,2}}", true)),
         true, 2, {"a.png", "b.png"}, "outside"},
        {"an empty rectangle", sheet(good + frameEntry("c.png", "{{0,0},{0,8}}")), true, 2, {"a.png", "b.png"},
         "empty"},
        {"a frame that is not a dict", sheet(good + "<key>c.png</key><string>x</string>"), true, 2,
         {"a.png", "b.png"}, "not a <dict>"},
        {"no frames dict", "<plist><dict><key>metadata</key><dict/></dict></plist>", true, 0, {},
         "no 'frames' dict"},
        {"not XML at all", "frames: a.png", true, 0, {}, "line 1"},
        {"no texture name: the sheet's own name with .png",
         sheet(good, "<key>size</key><string>{64,64}</string>"), true, 2, {"a.png", "b.png"},
         "no metadata/textureFileName (using 's.png')"},
        {"no file", "", false, 0, {}, "not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, a.png and b.png left by the previous case would satisfy the lookups below
        // even if nothing had been loaded.
        SpriteFrameCache::getInstance().clear();
        clearLog();
        writeFile("s.plist", c.text);
        // The write above has just created an empty s.plist, and an empty file is a different
        // fault from an absent one.
        if (!c.write) std::filesystem::remove(assets_ / "s.plist");
        EXPECT_EQ(SpriteFrameCache::getInstance().addSpriteFramesWithFile("s.plist"), c.loaded);
        EXPECT_EQ(SpriteFrameCache::getInstance().size(), c.frames.size());
        for (const std::string& f : c.frames)
            EXPECT_NE(SpriteFrameCache::getInstance().getSpriteFrameByName(f), nullptr) << f;
        // Has to be fatal, since the next lines index the first log line.
        ASSERT_EQ(logLines().size(), 1u);
        EXPECT_NE(logLines()[0].find("s.plist"), std::string::npos) << logLines()[0];
        EXPECT_NE(logLines()[0].find(c.logSays), std::string::npos) << logLines()[0];
    }
}

// A sheet in a folder names its texture by bare name: the texture next to it is found.
TEST_F(RenderTest, SheetTextureIsFoundBesideTheSheet) {
    writePng("sheets/t.png", 64, 64, {{0, 0, 64, 64, kWhite}});
    writeFile("sheets/s.plist", sheet(frameEntry("a.png", "{{0,0},{8,8}}")));
    ASSERT_EQ(SpriteFrameCache::getInstance().addSpriteFramesWithFile("sheets/s.plist"), 1);
    eng::SpriteFrame* frame = SpriteFrameCache::getInstance().getSpriteFrameByName("a.png");
    ASSERT_NE(frame, nullptr);
    // The sheet says just t.png; the frame reports it with the sheet's folder in front.
    EXPECT_EQ(frame->getTextureFile(), "sheets/t.png");
    ASSERT_NE(frame->getTexture(), nullptr);
    EXPECT_EQ(frame->getTexture()->getWidth(), 64);
    EXPECT_EQ(logLines().size(), 0u);
}

TEST(Plist, ReadsEveryValueKind) {
    eng::plist::Value v;
    std::string error;
    ASSERT_TRUE(eng::plist::parse(R"(<?xml version="1.0"?>
<plist version="1.0"><dict>
  <key>i</key><integer>-7</integer>
  <key>r</key><real>0.25</real>
  <key>yes</key><true/>
  <key>no</key><false/>
  <key>s</key><string>{1,2}</string>
  <key>n</key><string>42</string>
  <key>a</key><array><integer>1</integer><dict><key>k</key><string>v</string></dict></array>
</dict></plist>)", &v, &error)) << error;
    EXPECT_EQ(v.numberOr("i", 0), -7);
    // 0.25 has an exact binary form, so comparing with plain equality is sound.
    EXPECT_EQ(v.numberOr("r", 0), 0.25);
    EXPECT_EQ(v.numberOr("n", 0), 42);        // a numeric string counts as a number
    EXPECT_EQ(v.numberOr("s", 5), 5);         // a string that isn't one doesn't
    EXPECT_EQ(v.numberOr("missing", 5), 5);
    EXPECT_TRUE(v.boolOr("yes", false));
    EXPECT_FALSE(v.boolOr("no", true));
    EXPECT_EQ(v.stringOr("s", ""), "{1,2}");
    // Conversion works in this direction too: an integer can be read as text.
    EXPECT_EQ(v.stringOr("i", ""), "-7");
    const eng::plist::Value* a = v.find("a");
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->array.size(), 2u);
    EXPECT_EQ(a->array[1].stringOr("k", ""), "v");
    EXPECT_EQ(a->line, 9);
}

TEST(Plist, FaultsNameTheirLineAndKeepTheRest) {
    struct Case {
        const char* text;
        const char* error;
        std::vector<std::string> keptKeys;
    };
    // Nested far deeper than any reader keeps (a hostile file): no stack overflow.
    std::string deep = "<plist><dict><key>a</key><true/>\n<key>deep</key>";
    for (int i = 0; i < 200000; ++i) deep += "<array>";
    for (int i = 0; i < 200000; ++i) deep += "</array>";
    deep += "</dict></plist>";
    // What survives depends on the fault. A bad integer or an unknown element drops its own key, a
    // key without a value is dropped but reading goes on to `b`, and input ending inside a nested
    // dict keeps that dict's key. <date> raises no fault of its own: the error in that case names
    // <color> on the next line. The first entry points into `deep`, which must stay alive and
    // unchanged while the cases run.
    const Case cases[] = {
        {deep.c_str(), "line 2: nested deeper than 64 levels", {"a", "deep"}},
        {"<plist><dict>\n<key>a</key><integer>1</integer>\n<key>b</key><integer>x1</integer>\n</dict></plist>",
         "line 3: bad integer 'x1'", {"a"}},
        {"<plist><dict>\n<key>a</key>\n<key>b</key><real>2</real></dict></plist>", "line 2: key 'a' has no value",
         {"b"}},
        {"<plist><dict><key>a</key><date>x</date>\n<key>b</key><color>red</color></dict></plist>",
         "line 2: unknown element <color>", {"a"}},
        {"<plist><dict><key>a</key><true/>\n<string>stray</string></dict></plist>",
         "line 2: expected <key> in <dict>, found <string>", {"a"}},
        {"<plist><dict><key>a</key><true/>\n<key>b</key><dict><key>c</key>", "line 2", {"a", "b"}},
        {"", "line 1", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        eng::plist::Value v;
        std::string error;
        EXPECT_FALSE(eng::plist::parse(c.text, &v, &error));
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        std::vector<std::string> keys;
        for (const auto& [k, value] : v.dict) keys.push_back(k);
        EXPECT_EQ(keys, c.keptKeys);
    }
}

TEST(Plist, RectanglesAndPoints) {
    eng::Rect r;
    EXPECT_TRUE(eng::plist::parseRect("{{2,3},{59,84}}", &r));
    EXPECT_EQ(r, eng::Rect(2, 3, 59, 84));
    // Blanks around braces, commas and numbers are allowed, as are fractions and negative values.
    EXPECT_TRUE(eng::plist::parseRect(" { {1.5, -2} , {3,4} } ", &r));
    EXPECT_EQ(r, eng::Rect(1.5f, -2, 3, 4));
    eng::Vec2 p;
    EXPECT_TRUE(eng::plist::parsePoint("{-1,0.5}", &p));
    EXPECT_EQ(p, eng::Vec2(-1, 0.5f));
    // In order: nothing, a point alone, a size short of one number, trailing text, a missing comma
    // between the pairs, and a letter for a number.
    for (const char* bad : {"", "{1,2}", "{{1,2},{3}}", "{{1,2},{3,4}}x", "{{1,2}{3,4}}", "{{a,2},{3,4}}"})
        EXPECT_FALSE(eng::plist::parseRect(bad, &r)) << bad;
    // The standard C number parsers accept "nan", so a reader built on them has to turn it away
    // explicitly.
    for (const char* bad : {"", "{1}", "{1,2", "1,2", "{1,2}}", "{nan,1}"})
        EXPECT_FALSE(eng::plist::parsePoint(bad, &p)) << bad;
}

TEST_F(RenderTest, TextureCacheDecodesEachFileOnce) {
    writePng("img/a.png", 12, 7, {{0, 0, 12, 7, kWhite}});
    // With img as a search path, the bare name and the full one lead to the same file. The same
    // pointer and a size of 1 show that entries follow the file found, not the name asked for.
    eng::FileUtils::getInstance().setSearchPaths({"img"});
    eng::TextureCache& cache = eng::TextureCache::getInstance();
    eng::Texture* byBareName = cache.addImage("a.png");
    ASSERT_NE(byBareName, nullptr);
    EXPECT_EQ(cache.addImage("img/a.png"), byBareName);
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_NE(byBareName->getHandle(), nullptr);

    // Starts with the real PNG signature, so looking at the first bytes is not enough to reject
    // it.
    writeFile("broken.png", "\x89PNG\r\n\x1a\n not really");
    EXPECT_EQ(cache.addImage("broken.png"), nullptr);
    // Asking again must give null again without a second log line, so the failure has to be
    // remembered.
    EXPECT_EQ(cache.addImage("broken.png"), nullptr);
    EXPECT_EQ(logCount("broken.png"), 1);
}

// Pure logic tests run without a renderer: pictures keep their sizes, and draw nothing.
TEST_F(RenderTest, WithoutARendererPngPicturesAreStillSized) {
    writePng("a.png", 12, 7, {{0, 0, 12, 7, kWhite}});
    writeFile("b.jpg", "not a png");
    eng::TextureCache& cache = eng::TextureCache::getInstance();
    // Must come before the first addImage, so that the picture is loaded with no renderer to make
    // a handle from. Its size then has to come from the file alone.
    cache.setRenderer(nullptr);
    eng::Texture* t = cache.addImage("a.png");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getWidth(), 12);
    EXPECT_EQ(t->getHeight(), 7);
    EXPECT_EQ(t->getHandle(), nullptr);
    EXPECT_EQ(cache.addImage("b.jpg"), nullptr);
    EXPECT_EQ(logCount("b.jpg"), 1);
}

TEST_F(RenderTest, TextTexturesComeFromTrueTypeFonts) {
    eng::Renderer& r = platform_->getRenderer();
    // The test depends on this font being installed at this path; without it the first assertion
    // ends the test.
    const std::string font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    eng::Texture* line = r.createTextTexture("Purrdash", font, 24, kWhite, 0);
    ASSERT_NE(line, nullptr);
    EXPECT_GT(line->getWidth(), 60);
    EXPECT_GE(line->getHeight(), 24);
    // The last argument limits the width: at 100 the text wraps, and a height above twice that of
    // the single line means it took more than two lines. The 0 passed above sets no such limit.
    eng::Texture* block = r.createTextTexture("one two three four five six", font, 24, kWhite, 100);
    ASSERT_NE(block, nullptr);
    EXPECT_LE(block->getWidth(), 100);
    EXPECT_GT(block->getHeight(), 2 * line->getHeight());

    // Empty text gives null but is no fault, hence the check for an empty log before the bad font
    // is tried.
    EXPECT_EQ(r.createTextTexture("", font, 24, kWhite, 0), nullptr);
    EXPECT_EQ(logLines().size(), 0u);
    EXPECT_EQ(r.createTextTexture("x", "/nowhere/font.ttf", 24, kWhite, 0), nullptr);
    // A different text with the same missing font: one log line in total shows that the report is
    // made once per font file, not once per text.
    EXPECT_EQ(r.createTextTexture("y", "/nowhere/font.ttf", 24, kWhite, 0), nullptr);
    EXPECT_EQ(logCount("/nowhere/font.ttf"), 1);
}
