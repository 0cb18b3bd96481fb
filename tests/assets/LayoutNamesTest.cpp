// The packaged layouts hold every widget the game looks up, of the kind, parent and
// initial state the game relies on; every picture they name is packaged; the
// positions the game sets keep them on screen; dialogs over a paused run take the
// touches, the run's HUD lets taps through to the track. Also the pictures and
// sounds the game opens by name at run time.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/files/FileUtils.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Widget.h"
#include "game/app/AssetPaths.h"
#include "tests/support/EngineFixture.h"

namespace {

// Initial state a widget must have when the layout is loaded.
enum State : unsigned {
    // The values are bits, so a row can combine them, as kHidden | kUntouchable does. kAny sets no
    // bit, so every state check is skipped for that row.
    kAny = 0,
    kHidden = 1,        // not visible
    // Both visibility states concern the widget's own flag, not its ancestors': btn_lingqu is
    // listed as shown inside panel_gift, which starts hidden.
    kShown = 2,         // visible
    kUntouchable = 4,   // a widget that takes no touches
};

// One row of a layout's table. Only the name and kind are compulsory; a default in any other field
// turns its check off.
struct Want {
    Want(std::string n, std::string k, std::string in = "", bool d = false, unsigned s = kAny,
         std::string pic = "")
        : name(std::move(n)), kind(std::move(k)), within(std::move(in)), direct(d), state(s),
          picture(std::move(pic)) {}
    std::string name;
    std::string kind;       // getKind() of the node
    std::string within;     // "" anywhere; "^" a direct child of the root; else an ancestor's name
    // Positions are relative to the parent, so widgets the game places by number, such as
    // img_about, must not gain a level in between. Read only when `within` is a name; with "^" the
    // parent is compared with the root whatever this says.
    bool direct;            // `within` must be the direct parent
    unsigned state;
    std::string picture;    // the picture it shows at start ("" not checked)
};

// The parameter of the LayoutNames suite. `file` is both the layout to load and the source of the
// test's name, so it must differ between cases.
struct LayoutCase {
    std::string file;
    std::vector<Want> widgets;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// LayoutCase. Without it, failure output would dump the parameter's raw bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.file; }

// The pattern is used as a printf format, so it must hold exactly one int conversion:
// "btn_prop_%d" with 3 gives "btn_prop_3". Results longer than 63 characters are cut off.
std::string withIndex(const std::string& pattern, int i) {
    char buf[64];
    std::snprintf(buf, sizeof buf, pattern.c_str(), i);
    return buf;
}

// The widgets each Part of the game looks up, one table per layout.
std::vector<LayoutCase> layoutCases() {
    // The list is built while the tests are being registered, before any fixture's SetUp, so
    // nothing here may touch the engine or the files.
    std::vector<LayoutCase> cases;
    cases.push_back({"LoadingLayer.csb", {{"loadingBar_load", "LoadingBar"}}});

    cases.push_back({"MainLayer.csb", {
        {"panel_about", "Panel", "", false, kHidden},
        {"img_about", "Image", "panel_about", true},
        {"img_logo", "Image"},
        {"btn_about", "Button", "", false, kShown},
        {"btn_start", "Button", "", false, kShown},
        {"btn_close", "Button", "panel_about"},
        {"btn_music", "Button", "", false, kShown, "xon.png"},
    }});

    // Kept in a variable rather than pushed at once, because the numbered prop widgets are
    // appended below.
    LayoutCase game{"GameLayer.csb", {
        {"panel_game", "Panel"},
        {"panel_pause", "Panel", "", false, kHidden},
        {"img_pause", "Image", "panel_pause", true},
        {"panel_top", "Node"},
        {"img_teach", "Image", "panel_pause", false, kAny, "tom058.png"},
        {"img_new", "Image"},
        {"img_combo", "Image", "", false, kHidden},
        {"img_level", "Image"},
        {"atlasLabel_juli", "AtlasLabel"},
        {"atlasLabel_juli_max", "AtlasLabel"},
        {"atlasLabel_coin", "AtlasLabel"},
        {"atlasLabel_combo", "AtlasLabel", "img_combo"},
        {"atlasLabel_level", "AtlasLabel", "img_level"},
        {"armatureNode_1", "Armature", "", false, kHidden},
        {"armatureNode_2", "Armature", "", false, kHidden},
        {"btn_pause", "Button", "panel_top"},
        {"btn_shop", "Button", "panel_top"},
        {"btn_main", "Button", "panel_pause"},
        {"btn_music", "Button", "panel_pause", false, kAny, "xon.png"},
        {"btn_continue", "Button", "panel_pause"},
        {"btn_next", "Button", "panel_pause"},
    }};
    // Adds btn_prop_1 to btn_prop_4, each with its own label atlasLabel_prop_1 to
    // atlasLabel_prop_4.
    for (int i = 1; i <= 4; ++i) {
        game.widgets.push_back({withIndex("btn_prop_%d", i), "Button", "", false, kShown});
        game.widgets.push_back({withIndex("atlasLabel_prop_%d", i), "AtlasLabel"});
    }
    cases.push_back(game);

    cases.push_back({"PropNode.csb", {
        {"img_prop", "Image"},
        {"img_prop_name", "Image"},
        {"loadingBar_prop", "LoadingBar"},
    }});

    cases.push_back({"DeadLayer.csb", {
        {"Panel_content", "Panel", "^", true},
        {"Button_revive", "Button", "Panel_content", false, kShown},
        {"Button_free", "Button", "Panel_content", false, kShown},
        {"LoadingBar_count", "LoadingBar", "Panel_content"},
        {"Image_count", "Image", "Panel_content", false, kShown, "num_3.png"},
    }});

    cases.push_back({"NewRecordLayer.csb", {
        {"Panel_content", "Panel", "^", true},
        {"Button_ok", "Button", "Panel_content", false, kShown},
        {"Button_close", "Button", "Panel_content", false, kShown},
    }});

    cases.push_back({"NewRecordLayer2.csb", {
        {"Panel_content", "Panel", "^", true},
        {"Button_continue", "Button", "Panel_content", false, kShown},
        {"Button_online", "Button", "Panel_content"},
        {"Button_lottery", "Button", "Panel_content", false, kShown},
        {"AtlasLabel_record", "AtlasLabel", "Panel_content"},
        {"AtlasLabel_now", "AtlasLabel", "Panel_content"},
        {"Image_title", "Image", "Panel_content"},
    }});

    // Names are compared whole, so btn_prop and btn_item here do not clash with the numbered
    // btn_prop_1 and btn_item_1 added below.
    LayoutCase shop{"ShopLayer.csb", {
        {"panel_shop", "Panel"},
        {"panel_prop", "Panel"},
        {"panel_item", "Panel"},
        {"btn_start", "Button"},
        {"btn_prop", "Button"},
        {"btn_item", "Button"},
        {"Button_online", "Button"},
        {"Button_lottery", "Button"},
        {"btn_close", "Button"},
        {"Image_record", "Image"},
        {"Image_bg", "Image"},
        {"atlasLabel_coin", "AtlasLabel"},
        {"AtlasLabel_record", "AtlasLabel"},
        {"img_shop", "Image"},
        {"img_coin", "Image"},
    }};
    // Each numbered button is tied to its own panel, so a prop button moved into panel_item fails
    // even though its name is still found.
    for (int i = 1; i <= 4; ++i) {
        shop.widgets.push_back({withIndex("btn_prop_%d", i), "Button", "panel_prop"});
        shop.widgets.push_back({withIndex("btn_item_%d", i), "Button", "panel_item"});
    }
    cases.push_back(shop);

    // btn_lingqu and Button_play start in opposite states: the first visible, the second hidden
    // and closed to touches.
    cases.push_back({"GiftLayer.csb", {
        {"panel_gift", "Panel", "^", true, kHidden},
        {"img_gift", "Image", "panel_gift", true},
        {"btn_close", "Button", "panel_gift"},
        {"btn_lingqu", "Button", "panel_gift", false, kShown},
        {"Button_play", "Button", "panel_gift", false, kHidden | kUntouchable},
        {"img_tip", "Image", "panel_gift"},
        {"img_gift_title", "Image", "panel_gift"},
        {"img_content", "Image", "panel_gift"},
    }});

    cases.push_back({"TipLayer.csb", {
        {"Panel_content", "Panel", "^", true},
        {"Button_close", "Button", "Panel_content", false, kShown},
        {"Button_ok", "Button", "Panel_content", false, kShown},
        {"Image_text_1", "Image", "Panel_content", false, kHidden},
        {"Image_text_2", "Image", "Panel_content", false, kHidden},
        {"Image_text_3", "Image", "Panel_content", false, kHidden},
        {"AtlasLabel_gold", "AtlasLabel", "Panel_content"},
    }});

    cases.push_back({"NoticeLayer.csb", {
        {"Panel_content", "Panel", "^", true},
        {"Image_notice", "Image", "Panel_content", false, kShown},
        {"Button_know", "Button", "Panel_content", false, kShown},
        {"Image_gift", "Image", "Panel_content", false, kHidden},
        {"Button_ok", "Button", "Panel_content", false, kHidden | kUntouchable},
        {"Button_close", "Button", "Panel_content", false, kHidden | kUntouchable},
        {"Text_tip", "Text", "Panel_content", false, kHidden},
    }});

    cases.push_back({"TianLayer.csb", {
        {"Panel_content", "Panel", "^", true},
        {"Button_ok", "Button", "Panel_content", false, kShown},
        {"Button_close", "Button", "Panel_content", false, kShown},
    }});
    return cases;
}

// Depth-first, pre-order: the widget the game's name lookup finds.
eng::Node* seek(eng::Node* node, const std::string& name) {
    // A null start gives a null result, so the search can be called on a node that may be absent.
    if (!node) return nullptr;
    // The node is tested before its children, so the root itself can match and an ancestor wins
    // over a descendant of the same name.
    if (node->getName() == name) return node;
    for (eng::Node* child : node->getChildren()) {
        if (eng::Node* hit = seek(child, name)) return hit;
    }
    return nullptr;
}

// Walks the whole tree instead of stopping at the first hit as seek does, which is how duplicates
// show up. The start node counts too and must not be null.
int countNamed(eng::Node* node, const std::string& name) {
    int n = node->getName() == name ? 1 : 0;
    for (eng::Node* child : node->getChildren()) n += countNamed(child, name);
    return n;
}

// The climb starts at the parent, so a node is not its own ancestor. Any depth counts, unlike the
// direct-parent check.
bool hasAncestor(eng::Node* node, eng::Node* ancestor) {
    for (eng::Node* p = node->getParent(); p; p = p->getParent()) {
        if (p == ancestor) return true;
    }
    return false;
}

// Union of the screen rectangles of everything visible under `node` (itself included).
struct Extent {
    // The bounds start inside out, so the first corner added replaces all four. Until then minX
    // (1e9) exceeds maxX (-1e9), which is what empty() tests.
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    bool empty() const { return minX > maxX; }
};

// A hidden node drops its whole subtree. Visibility above the start node is not looked at, and `e`
// is only ever widened, so each measurement needs a fresh Extent.
void addExtent(eng::Node* node, Extent& e) {
    if (!node->isVisible()) return;
    const eng::Size s = node->getContentSize();
    // A node without area adds no corners of its own, but its children are still visited below, so
    // plain grouping nodes do not hide their content.
    if (s.width > 0 && s.height > 0) {
        // All four corners are converted because rotation or a negative scale can make any of them
        // the outermost one on screen.
        for (eng::Vec2 corner : {eng::Vec2(0, 0), eng::Vec2(s.width, 0), eng::Vec2(0, s.height),
                                 eng::Vec2(s.width, s.height)}) {
            const eng::Vec2 p = node->convertToWorldSpace(corner);
            e.minX = std::min(e.minX, p.x);
            e.maxX = std::max(e.maxX, p.x);
            e.minY = std::min(e.minY, p.y);
            e.maxY = std::max(e.maxY, p.y);
        }
    }
    for (eng::Node* child : node->getChildren()) addExtent(child, e);
}

// The visible, touch-enabled widget that would take a touch at `p`, if any.
eng::Widget* takerAt(eng::Node* node, eng::Vec2 p) {
    // Children are asked before their parent, so a button wins over the panel holding it. The
    // caller only tests the result for null, so the order among siblings does not affect it.
    for (eng::Node* child : node->getChildren()) {
        if (eng::Widget* w = takerAt(child, p)) return w;
    }
    auto* w = dynamic_cast<eng::Widget*>(node);
    // The walk does not skip hidden branches, so visibility must be checked through the whole tree
    // here. Otherwise the buttons in the hidden panel_pause would seem to take taps meant for the
    // track.
    if (w && w->isTouchEnabled() && w->isEnabled() && w->isVisibleInTree() && w->hitTest(p)) return w;
    return nullptr;
}

// Reads only the start of the file: an 8-byte signature, the first chunk's length and type, then
// width at byte 16 and height at byte 20. A file that cannot be opened or is shorter than 24 bytes
// gives nullopt.
std::optional<std::pair<int, int>> pngSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char head[24];
    if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return std::nullopt;
    // The signature's first byte is not a letter, so the comparison starts at the second.
    if (std::memcmp(head + 1, "PNG", 3) != 0) return std::nullopt;
    // PNG stores numbers with the highest byte first: bytes 0, 0, 2, 28 give 2 * 256 + 28 = 540.
    auto be = [&](int at) {
        return int(head[at]) << 24 | int(head[at + 1]) << 16 | int(head[at + 2]) << 8 | int(head[at + 3]);
    };
    return std::make_pair(be(16), be(20));
}

class LayoutAssets : public EngineTest {
protected:
    // The base fixture is set up first, then the file lookup is pointed at the packaged assets.
    // The tests pass bare names such as "xon.png", which resolve only through these search paths.
    void SetUp() override {
        EngineTest::SetUp();
        eng::FileUtils& files = eng::FileUtils::getInstance();
        files.setAssetRoot(PURR_TEST_ASSETS);
        files.setSearchPaths(AssetPaths::kSearchPaths);
    }

    // Loads a layout and keeps a share of it for the test.
    eng::Node* load(const std::string& file) {
        // Each call replaces the share held for the previous layout, so node pointers from an
        // earlier load must not be used afterwards. A failed load yields null, which callers
        // check.
        root_.reset(eng::LayoutReader::load(file));
        return root_.get();
    }

    int layoutLogLines() const {
        // begin() and end() come from two separate calls, so logLines() must return a reference to
        // one container, not a copy.
        return static_cast<int>(std::count_if(logLines().begin(), logLines().end(), [](const std::string& l) {
            return l.find(" layout: ") != std::string::npos;
        }));
    }

private:
    // Holds the loaded tree for the test's duration; the tests themselves work with plain pointers
    // into it.
    eng::RefPtr<eng::Node> root_;
};

// The fixture already derives from a GoogleTest class through EngineTest, so only the parameter
// interface is added. TestWithParam would bring in a second Test base.
class LayoutNames : public LayoutAssets, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(LayoutNames, HoldsEveryWidgetTheGameLooksUp) {
    const LayoutCase& c = GetParam();
    eng::Node* root = load(c.file);
    ASSERT_NE(root, nullptr) << c.file << " does not load";
    // A layout can load and still log problems, so a non-null root alone is not enough.
    EXPECT_EQ(layoutLogLines(), 0) << c.file << " loads with complaints";
    for (const Want& w : c.widgets) {
        SCOPED_TRACE(c.file + ": " + w.name);
        eng::Node* node = seek(root, w.name);
        // A missing widget ends this layout's test, as the checks below need the node. The EXPECT
        // checks let the remaining rows run, so one run can report several mismatches.
        ASSERT_NE(node, nullptr) << "missing";
        EXPECT_EQ(countNamed(root, w.name), 1) << "the name is used twice: a lookup may find the wrong one";
        EXPECT_EQ(std::string(node->getKind()), w.kind);
        if (w.within == "^") {
            EXPECT_EQ(node->getParent(), root) << "must be a direct child of the root";
        } else if (!w.within.empty()) {
            // The expected ancestor is itself looked up by name, so it must be found in the same
            // layout.
            eng::Node* outer = seek(root, w.within);
            ASSERT_NE(outer, nullptr);
            if (w.direct) {
                EXPECT_EQ(node->getParent(), outer) << "must be a direct child of " << w.within;
            } else {
                EXPECT_TRUE(hasAncestor(node, outer)) << "must lie inside " << w.within;
            }
        }
        // Each bit is tested separately. kHidden | kUntouchable is 1 | 4 = 5, so this check and
        // the touch check run, while the kShown check (5 & 2 = 0) does not.
        if (w.state & kHidden) {
            EXPECT_FALSE(node->isVisible()) << "must start hidden";
        }
        if (w.state & kShown) {
            EXPECT_TRUE(node->isVisible()) << "must start visible";
        }
        // A plain node may give null here. That is fine for rows asking for no touch state or
        // picture, so null is asserted against only where the widget is needed.
        auto* widget = dynamic_cast<eng::Widget*>(node);
        if (w.state & kUntouchable) {
            ASSERT_NE(widget, nullptr);
            EXPECT_FALSE(widget->isTouchEnabled()) << "must start not touchable";
        }
        if (!w.picture.empty()) {
            ASSERT_NE(widget, nullptr);
            EXPECT_EQ(widget->getPictureName(), w.picture);
        }
    }
}

TEST_P(LayoutNames, NamesOnlyPackagedPictures) {
    const LayoutCase& c = GetParam();
    // The layout is read again as JSON text, independently of LayoutReader, so picture names are
    // checked wherever they occur in the file and not only on the widgets listed in the tables.
    std::optional<std::string> text = eng::FileUtils::getInstance().readText(c.file);
    ASSERT_TRUE(text) << c.file;
    rapidjson::Document doc;
    doc.Parse(text->c_str(), text->size());
    ASSERT_FALSE(doc.HasParseError()) << c.file;
    // An explicit stack takes the place of recursion. The pointers refer into `doc`, which must
    // stay alive and unchanged during the walk; the order of visits does not matter.
    std::vector<const rapidjson::Value*> todo{&doc};
    int pictures = 0;
    while (!todo.empty()) {
        const rapidjson::Value* v = todo.back();
        todo.pop_back();
        if (v->IsArray()) {
            for (const auto& item : v->GetArray()) todo.push_back(&item);
            continue;
        }
        // Strings, numbers and other plain values end here; only arrays and objects have anything
        // further to visit.
        if (!v->IsObject()) continue;
        for (const auto& m : v->GetObject()) {
            const std::string key = m.name.GetString();
            // Only string values under these keys count as pictures. A layout property that names
            // a picture under a new key must be added here, or its file goes unchecked.
            if (m.value.IsString() &&
                (key == "image" || key == "normal" || key == "pressed" || key == "disabled" || key == "charMap")) {
                ++pictures;
                EXPECT_TRUE(eng::FileUtils::getInstance().exists(m.value.GetString()))
                    << c.file << " names " << m.value.GetString() << ", which is not packaged";
            }
            // Every member is pushed whatever its key, so pictures are found at any nesting depth.
            todo.push_back(&m.value);
        }
    }
    // Guards against an empty pass: if the keys no longer matched the format, the loop would check
    // nothing and still succeed.
    EXPECT_GT(pictures, 0);
}

INSTANTIATE_TEST_SUITE_P(Packaged, LayoutNames, ::testing::ValuesIn(layoutCases()),
                         [](const ::testing::TestParamInfo<LayoutCase>& p) {
                             // Test names may not contain a dot, so "GameLayer.csb" becomes
                             // "GameLayer".
                             return p.param.file.substr(0, p.param.file.find('.'));
                         });

// Positions the game gives widgets at run time; the widget and all it holds must
// then lie on the 540 x 960 screen.
TEST_F(LayoutAssets, PlacedWidgetsStayOnScreen) {
    struct Placed {
        const char* file;
        const char* name;
        // An empty value leaves that coordinate as the layout has it. {nullopt, 528} moves
        // img_pause vertically only.
        std::optional<float> x, y;
    } cases[] = {
        {"MainLayer.csb", "img_about", 270, 480},
        {"GameLayer.csb", "panel_top", 0, 960},
        {"GameLayer.csb", "img_pause", std::nullopt, 528},
        {"GameLayer.csb", "img_combo", 190, 528},      // three-digit combos
        {"GameLayer.csb", "img_combo", 220, 528},
        {"GameLayer.csb", "img_level", 240, 672},
        {"GameLayer.csb", "img_new", 270, 480},
        {"ShopLayer.csb", "img_coin", 529.2f, 940.8f},
        {"ShopLayer.csb", "panel_shop", std::nullopt, std::nullopt},
        {"GiftLayer.csb", "img_gift", std::nullopt, 480},
        {"NoticeLayer.csb", "Panel_content", 0, std::nullopt},   // the dialog's own placement
        {"DeadLayer.csb", "Panel_content", std::nullopt, std::nullopt},
        {"NewRecordLayer.csb", "Panel_content", std::nullopt, std::nullopt},
        {"NewRecordLayer2.csb", "Panel_content", std::nullopt, std::nullopt},
        {"TipLayer.csb", "Panel_content", std::nullopt, std::nullopt},
        {"TianLayer.csb", "Panel_content", std::nullopt, std::nullopt},
    };
    for (const Placed& p : cases) {
        SCOPED_TRACE(std::string(p.file) + ": " + p.name);
        // Loading afresh for each row keeps moves and visibility changes from carrying over, for
        // example between the two img_combo rows at x 190 and 220.
        eng::Node* root = load(p.file);
        ASSERT_NE(root, nullptr);
        eng::Node* node = seek(root, p.name);
        ASSERT_NE(node, nullptr);
        if (p.x) node->setPositionX(*p.x);
        if (p.y) node->setPositionY(*p.y);
        // Widgets such as img_combo start hidden, and addExtent would skip them and leave the
        // extent empty.
        node->setVisible(true);
        for (eng::Node* a = node->getParent(); a; a = a->getParent()) a->setVisible(true);
        Extent e;
        addExtent(node, e);
        // An empty extent would pass all four bounds below, since 1e9 is above -0.5 and -1e9 is
        // below 540.5, so it has to be ruled out first.
        ASSERT_FALSE(e.empty());
        // Half a unit of slack on each side keeps float rounding from failing a widget that
        // exactly fills the screen.
        EXPECT_GE(e.minX, -0.5f);
        EXPECT_GE(e.minY, -0.5f);
        EXPECT_LE(e.maxX, 540.5f);
        EXPECT_LE(e.maxY, 960.5f);
    }
}

// A prop slot shows its content on screen in each of its three rows, and off screen
// where it waits and where it slides in from.
TEST_F(LayoutAssets, PropSlotRowsAreOnScreenAndTheWaitingSpotIsNot) {
    eng::Node* slot = load("PropNode.csb");
    ASSERT_NE(slot, nullptr);
    // The slot is measured as a child of a neutral parent at the origin, so its position is also
    // its place on screen.
    eng::RefPtr<eng::Node> holder(eng::Node::create());
    holder->addChild(slot);
    for (int row = 0; row < 3; ++row) {
        // The rows sit at y 890, 760 and 630.
        slot->setPosition(135, 890 - 130.0f * row);
        Extent e;
        addExtent(holder.get(), e);
        EXPECT_GE(e.minX, 0) << "row " << row;
        EXPECT_LE(e.maxX, 540) << "row " << row;
        EXPECT_GE(e.minY, 0) << "row " << row;
        // The limit is 830, while the first row places the slot at 890, so its content must hang
        // at least 60 below the slot's own origin.
        EXPECT_LE(e.maxY, 960 - 130) << "row " << row << " runs under the top bar";
    }
    // The nearer spot is the stricter one: at x -120 the content may reach at most 120 to the
    // right of the slot's origin.
    for (float x : {-120.0f, -200.0f}) {
        slot->setPosition(x, 890);
        Extent e;
        addExtent(holder.get(), e);
        EXPECT_LE(e.maxX, 0) << "a slot at x " << x << " must be out of view";
    }
    // Detaches the slot before the holder goes out of scope; root_ still keeps its share of it.
    holder->removeAllChildren();
}

// Touches: a dialog over a paused run takes every touch on the screen (or the cat
// would leap under it); the run's HUD lets a tap on the track through.
TEST_F(LayoutAssets, DialogsTakeTheTouchesAndTheHudLetsTapsThrough) {
    struct Case {
        const char* file;
        const char* show;     // a panel the game shows first ("" none)
        // Whether every sampled point must be taken, or none of them. A dialog covering only part
        // of the sampled area fails.
        bool taken;
    } cases[] = {
        {"GameLayer.csb", "", false},
        {"GameLayer.csb", "panel_pause", true},
        {"DeadLayer.csb", "", true},
        {"NewRecordLayer.csb", "", true},
        {"NewRecordLayer2.csb", "", true},
        {"ShopLayer.csb", "", true},
        {"GiftLayer.csb", "panel_gift", true},
        {"TipLayer.csb", "", true},
        {"NoticeLayer.csb", "", true},
        {"TianLayer.csb", "", true},
    };
    // The samples lie between y 300 and 700, left, right and centre, so a gap beside a dialog's
    // picture is noticed as well as one in the middle.
    const eng::Vec2 points[] = {{100, 400}, {270, 480}, {440, 300}, {60, 620}, {480, 700}};
    for (const Case& c : cases) {
        // GameLayer appears twice with opposite expectations, so each row needs a tree in which no
        // panel has been shown yet.
        eng::Node* root = load(c.file);
        ASSERT_NE(root, nullptr) << c.file;
        // Only the panel's own flag changes; its children keep their initial state. The name must
        // exist in the layout, because the result is used directly.
        if (*c.show) seek(root, c.show)->setVisible(true);
        for (eng::Vec2 p : points) {
            const bool taken = takerAt(root, p) != nullptr;
            EXPECT_EQ(taken, c.taken) << c.file << (*c.show ? " with " : "") << c.show << " at (" << p.x << ", "
                                      << p.y << ")";
        }
    }
}

// Pictures the game opens by name at run time, grouped by the ones that stand in for
// each other in one widget and so must share a size.
TEST_F(LayoutAssets, RunTimePicturesArePackagedInMatchingSizes) {
    // Sizes are compared only within a group. A new picture belongs in the group of those it
    // replaces at run time.
    std::vector<std::vector<std::string>> groups = {
        {"xon.png", "xoff.png"},
        {"tom058.png", "img_bigGift.png"},
        {"num_3.png", "num_2.png", "num_1.png"},
        {"title_result.png", "text_new.png"},
        {"img_prop_1.png", "img_prop_2.png", "img_prop_3.png", "img_prop_4.png"},
        {"gift_tip.png", "img/tip_2.png"},
    };
    std::vector<std::string> titles, contents;
    // Titles and contents form two groups of nine, from img_gift_title_1.png and
    // img_gift_content_1.png up to 9, so the two kinds may differ in size from each other.
    for (int i = 1; i <= 9; ++i) {
        titles.push_back(withIndex("img_gift_title_%d.png", i));
        contents.push_back(withIndex("img_gift_content_%d.png", i));
    }
    groups.push_back(titles);
    groups.push_back(contents);
    for (const auto& group : groups) {
        std::optional<std::pair<int, int>> first;
        for (const std::string& name : group) {
            // pngSize opens the file directly, without the search paths, so the name is resolved
            // to a full path first. An empty path means it was not found.
            const std::string path = eng::FileUtils::getInstance().fullPathFor(name);
            ASSERT_FALSE(path.empty()) << name << " is not packaged";
            auto size = pngSize(path);
            ASSERT_TRUE(size) << name << " is not a PNG";
            // The first picture sets the size for its group; `first` is declared inside the outer
            // loop, so it starts empty again for the next one.
            if (!first) first = size;
            EXPECT_EQ(*size, *first) << name << " differs in size from " << group.front();
        }
    }
}

// The seven sounds: present, effects short (the death sound a little longer), the
// music a modest MP3.
TEST_F(LayoutAssets, SoundsArePackagedAndShort) {
    struct Effect {
        const char* file;
        double maxSeconds;
    } effects[] = {{"button.wav", 1.0},  {"fruit.wav", 1.0},       {"jump_3.wav", 1.0},
                   {"iceIn.wav", 1.0},   {"hit_shikuai.wav", 1.0}, {"die.wav", 1.5}};
    for (const Effect& e : effects) {
        std::optional<std::vector<std::uint8_t>> bytes = eng::FileUtils::getInstance().readBytes(e.file);
        ASSERT_TRUE(bytes) << e.file;
        // 44 bytes is the usual header of a plain PCM WAV. The check also keeps the reads below
        // inside the data and the subtraction of 44 from wrapping around.
        ASSERT_GE(bytes->size(), 44u) << e.file;
        const std::uint8_t* b = bytes->data();
        ASSERT_EQ(std::memcmp(b, "RIFF", 4), 0) << e.file;
        ASSERT_EQ(std::memcmp(b + 8, "WAVE", 4), 0) << e.file;
        // WAV numbers have the lowest byte first: 0x44, 0xAC, 0, 0 is 44100. Widening to 32
        // unsigned bits before shifting keeps the top byte out of a sign bit.
        auto le32 = [&](std::size_t at) {
            return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
                   std::uint32_t(b[at + 3]) << 24;
        };
        // Bytes of sound per second, at offset 28 of the header. Zero is refused because it is the
        // divisor below.
        const double byteRate = le32(28);
        ASSERT_GT(byteRate, 0) << e.file;
        // At 88200 bytes per second, a file of 88244 bytes lasts (88244 - 44) / 88200 = 1 second.
        // Any extra chunks would count as sound, making the result slightly long.
        const double seconds = (bytes->size() - 44) / byteRate;
        // The lower bound catches a file that has a valid header but next to no sound.
        EXPECT_GT(seconds, 0.03) << e.file;
        EXPECT_LE(seconds, e.maxSeconds) << e.file;
    }
    std::optional<std::vector<std::uint8_t>> music = eng::FileUtils::getInstance().readBytes("menu.mp3");
    ASSERT_TRUE(music);
    // Only the music's size is checked, not its contents: more than 100 KiB and at most 1 MiB,
    // which for 30 seconds is roughly 27 to 280 kbit/s.
    EXPECT_GT(music->size(), 100u * 1024) << "a 30 s loop is bigger than this";
    EXPECT_LE(music->size(), 1024u * 1024);
}

}  // namespace
