// The daily notice on the real engine with its real layout: the notice, the gift
// offer, claiming and declining.
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "game/state/DataManager.h"
#include "tests/support/AppFixture.h"

namespace {
using Names = std::vector<std::string>;
}

class NoticeLayerTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        setSwitches(0, 0);   // the notice's switch
        startRootScene();
        step();
    }
    static bool shown(const char* name) { return find(name)->isVisible(); }
    static bool touchable(const char* name) { return dynamic_cast<eng::Widget*>(find(name))->isTouchEnabled(); }
    static std::vector<int> props() {
        DataManager* data = DataManager::getInstance();
        return {data->getDaojuNum(1), data->getDaojuNum(2), data->getDaojuNum(3), data->getDaojuNum(4)};
    }
};

TEST_F(NoticeLayerTest, NoticeThenOfferThenClaim) {
    ASSERT_EQ(layersOnScreen(), (Names{"MainLayer", "NoticeLayer"}));
    EXPECT_EQ(find("Panel_content")->getPositionX(), 0.0f);
    EXPECT_TRUE(shown("Image_notice") && shown("Button_know"));
    for (const char* name : {"Image_gift", "Button_ok", "Button_close", "Text_tip"}) EXPECT_FALSE(shown(name)) << name;

    tapAt(find("Button_close")->convertToWorldSpace(eng::Vec2(10, 10)));   // hidden: nothing there yet
    EXPECT_EQ(layersOnScreen(), (Names{"MainLayer", "NoticeLayer"}));
    EXPECT_EQ(host.count("showInstl 1"), 0);

    tap("Button_know");   // "Button_ok" lies under it, hidden and not touchable: no claim yet
    EXPECT_FALSE(shown("Image_notice"));
    EXPECT_FALSE(shown("Button_know"));
    EXPECT_FALSE(touchable("Button_know"));
    for (const char* name : {"Image_gift", "Button_ok", "Button_close", "Text_tip"}) EXPECT_TRUE(shown(name)) << name;
    EXPECT_TRUE(touchable("Button_ok") && touchable("Button_close"));
    EXPECT_EQ(props(), (std::vector<int>{1, 1, 1, 1}));

    tap("Button_ok");
    EXPECT_EQ(props(), (std::vector<int>{3, 3, 3, 3}));
    EXPECT_EQ(layersOnScreen(), Names{"MainLayer"});
    EXPECT_EQ(host.count("showInstl 1"), 0);
    EXPECT_EQ(audio.calls.end(), std::find(audio.calls.begin(), audio.calls.end(), "playEffect button.wav"));
}

TEST_F(NoticeLayerTest, DecliningAsksForAnInterstitial) {
    tap("Button_know");
    tap("Button_close");
    EXPECT_EQ(layersOnScreen(), Names{"MainLayer"});
    EXPECT_EQ(host.count("showInstl 1"), 1);
    EXPECT_EQ(props(), (std::vector<int>{1, 1, 1, 1}));
}
