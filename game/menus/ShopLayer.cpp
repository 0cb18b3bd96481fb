#include "game/menus/ShopLayer.h"

#include <cstdio>

#include "engine/base/Log.h"
#include "engine/notify/NotificationCenter.h"
#include "engine/ui/AtlasLabel.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LayoutReader.h"
#include "game/app/SceneManager.h"
#include "game/app/UIUtils.h"
#include "game/menus/MainLayer.h"
#include "game/menus/TipLayer.h"
#include "game/names/LayerNames.h"
#include "game/names/Notifications.h"
#include "game/state/DataManager.h"
#include "game/state/GameManager.h"
#include "game/state/HostBridge.h"
#include "game/state/SoundManager.h"
#include "game/state/Strings.h"

namespace {

constexpr const char* kLayout = "ShopLayer.csb";
constexpr int kPropCost = 200;
constexpr int kPreRunMode = 1;
constexpr int kInRunMode = 2;

// "btn_prop_3" -> 3 for that pattern; 0 when the name is none of the four.
int numberIn(const std::string& name, const char* pattern) {
    char candidate[32];
    for (int i = 1; i <= 4; ++i) {
        std::snprintf(candidate, sizeof candidate, pattern, i);
        if (name == candidate) return i;
    }
    return 0;
}

void setShown(eng::Node* node, bool shown) {
    if (node) node->setVisible(shown);
}

}  // namespace

ShopLayer* ShopLayer::createLayer(int mode) {
    ShopLayer* layer = makeNamed(new ShopLayer(), LayerName::kShop);
    layer->shopMode = mode;
    layer->initLayer(mode);
    return layer;
}

void ShopLayer::initUI() {
    eng::Node* root = eng::LayoutReader::load(kLayout);   // the reader logs a broken file
    if (!root) {
        unusable = true;
        return;
    }
    addChild(root);
    if (!UIUtils::seekNodeByName(root, "panel_shop")) {
        UIUtils::warnOnce("%s: no panel 'panel_shop'; the shop shows nothing", kLayout);
        unusable = true;
        return;
    }
    propPanel = UIUtils::seekNodeByName(root, "panel_prop");
    packPanel = UIUtils::seekNodeByName(root, "panel_item");

    auto click = [this](eng::Node* sender) { dealButtonClick(sender); };
    startButton = UIUtils::initButtonClick(root, "btn_start", click);
    propTab = UIUtils::initButtonClick(root, "btn_prop", click);
    packTab = UIUtils::initButtonClick(root, "btn_item", click);
    UIUtils::initButtonClick(root, "Button_online", click);
    lotteryButton = UIUtils::initButtonClick(root, "Button_lottery", click);
    recordImage = UIUtils::seekWidget<eng::ImageView>(root, "Image_record", kLayout, "Image");
    backgroundImage = UIUtils::seekWidget<eng::ImageView>(root, "Image_bg", kLayout, "Image");
    UIUtils::initButtonClick(root, "btn_close", click);
    coinLabel = UIUtils::seekWidget<eng::AtlasLabel>(root, "atlasLabel_coin", kLayout, "AtlasLabel");
    recordLabel = UIUtils::seekWidget<eng::AtlasLabel>(root, "AtlasLabel_record", kLayout, "AtlasLabel");

    auto touch = [this](eng::Node* sender, eng::TouchEventType type) { dealButtonTouch(sender, type); };
    char name[32];
    for (int i = 1; i <= 4; ++i) {
        std::snprintf(name, sizeof name, "btn_prop_%d", i);
        UIUtils::initButtonClick(root, name, click);
        std::snprintf(name, sizeof name, "btn_item_%d", i);
        UIUtils::initButtonTouch(root, name, touch);
    }

    refush();
    // The best score is read once; a new best can't come while the shop is open.
    if (recordLabel) recordLabel->setString(toString(GameManager::getInstance()->getMaxHigh()));

    if (eng::Node* coin = UIUtils::seekNodeByName(root, "img_coin")) {
        coin->setPosition(visibleSize.width * 0.98f, visibleSize.height * 0.98f);   // near the top right corner
    }
    if (lotteryButton) UIUtils::showPulseAction(lotteryButton);
}

void ShopLayer::initLayer(int mode) {
    if (mode != kPreRunMode && mode != kInRunMode) return;
    const bool preRun = mode == kPreRunMode;
    setShown(startButton, preRun);
    setShown(lotteryButton, preRun);
    setShown(recordImage, preRun);
    setShown(backgroundImage, preRun);
}

void ShopLayer::refush() {
    if (coinLabel) coinLabel->setString(toString(DataManager::getInstance()->getCoinNum()));
}

void ShopLayer::onEnter() {
    BaseLayer::onEnter();
    eng::NotificationCenter& center = eng::NotificationCenter::getInstance();
    center.addObserver(this, Notification::kVideoDone, [this](eng::Ref* sender) { videoDone(sender); });
    // The coins of ad panel 1 (the lottery) come through the host's reward callback
    // just before it reports the panel closed: the label is read again then too.
    center.addObserver(this, Notification::kDelayClose, [this](eng::Ref*) { refush(); });
    // A shop with nothing to show has no button to leave by: it steps aside at once, as
    // after its start (or close) button, and the run goes on.
    if (unusable) {
        scheduleOnce([this](float) {
            if (!leaving) leave();
        }, 0, "stepAside");
    }
}

void ShopLayer::onExit() {
    eng::NotificationCenter::getInstance().removeAllObservers(this);
    BaseLayer::onExit();
}

void ShopLayer::videoDone(eng::Ref*) { refush(); }

void ShopLayer::dealButtonClick(eng::Node* sender) {
    if (leaving) return;   // a second finger on a shop that is already going
    SoundManager::getInstance()->playBtnClickAudio();
    const std::string& name = sender->getName();
    if (name == "btn_start") {
        leave();
    } else if (name == "btn_prop") {
        if (propTab) propTab->setEnabled(false);
        if (packTab) packTab->setEnabled(true);
        setShown(propPanel, true);
        setShown(packPanel, false);
    } else if (name == "btn_close") {
        if (shopMode == kPreRunMode) {
            leaving = true;
            // The main menu replaces every layer, this shop included: nothing of `this` after it.
            SceneManager::getInstance()->addLayer(MainLayer::createLayer());
        } else {
            leave();
        }
    } else if (name == "btn_item") {
        if (propTab) propTab->setEnabled(true);
        if (packTab) packTab->setEnabled(false);
        setShown(propPanel, false);
        setShown(packPanel, true);
    } else if (name == "Button_lottery") {
        SceneManager::getInstance()->addDialog(TipLayer::createLayer(TipLayer::kAd1, 0));
    } else if (int id = numberIn(name, "btn_prop_%d")) {
        buyProp(id);
    }
    // "Button_online": the click sound only.
}

void ShopLayer::dealButtonTouch(eng::Node* sender, eng::TouchEventType type) {
    switch (type) {
        case eng::TouchEventType::Began:
            if (leaving) return;
            SoundManager::getInstance()->playBtnClickAudio();
            sender->setScale(0.95f);
            break;
        case eng::TouchEventType::Moved: break;
        case eng::TouchEventType::Ended:
            sender->setScale(1.0f);
            // Released over the button: one pack per release (a touch dragged off is cancelled).
            if (int gift = numberIn(sender->getName(), "btn_item_%d"); gift && !leaving) {
                DataManager::getInstance()->grantGift(gift);   // refreshes this shop's coins
            }
            break;
        case eng::TouchEventType::Canceled: sender->setScale(1.0f); break;
    }
}

void ShopLayer::buyProp(int id) {
    DataManager* data = DataManager::getInstance();
    if (data->getCoinNum() < kPropCost) {
        HostBridge::get().call("showTip");   // the host says the coins are short
        return;
    }
    if (!data->exchangeDaoju(id, kPropCost)) return;   // a count at its limit keeps the coins
    refush();
    SceneManager::getInstance()->refushGameLayer();
}

void ShopLayer::leave() {
    leaving = true;
    // The run resumes under the shop, then the shop goes (which may destroy it).
    eng::RefPtr<ShopLayer> keep(this);
    SceneManager* scenes = SceneManager::getInstance();
    scenes->recoveryGame();
    scenes->removeLayer(this);
}
