#include "game/run/RunHud.h"

#include <cstdio>

#include "engine/actions/Action.h"
#include "engine/armature/Armature.h"
#include "engine/base/Log.h"
#include "engine/files/FileUtils.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/ui/AtlasLabel.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LayoutReader.h"
#include "game/app/AssetPaths.h"
#include "game/app/UIUtils.h"
#include "game/run/BgLayer.h"
#include "game/run/GameLayer.h"
#include "game/state/DataManager.h"
#include "game/state/GameManager.h"
#include "game/state/SoundManager.h"
#include "game/state/Strings.h"

namespace {

constexpr const char* kTag = "run";
constexpr const char* kLayout = "GameLayer.csb";
constexpr float kDialogSeconds = 0.2f;   // the pause panel's pop-in and shrink

const char* musicPicture(bool on) { return on ? "xon.png" : "xoff.png"; }

template <class T>
T* widget(eng::Node* root, const std::string& name, const char* kind) {
    return UIUtils::seekWidget<T>(root, name, kLayout, kind);
}

void setLabel(eng::AtlasLabel* label, int value) {
    if (label) label->setString(toString(value));
}

}  // namespace

void RunHud::build() {
    GameLayer& r = run_;
    r.background = BgLayer::createBgLayer();
    r.addChild(r.background, 0);

    eng::Armature* deco = UIUtils::getArmature(AssetPaths::kHudArmature);
    r.addChild(deco, 1);
    deco->setPosition(135, 355);
    deco->play(0, true);
    deco = UIUtils::getArmature(AssetPaths::kHudArmature);
    r.addChild(deco, 1);
    deco->setPosition(390, 715);
    deco->play(1, true);

    const eng::Size& size = r.visibleSize;
    eng::ParticleSystem* motes =
        UIUtils::playParticle(AssetPaths::kHudMotes, eng::Vec2(size.width / 2, size.height / 2), &r);
    motes->setLocalZOrder(2);

    eng::Node* hud = eng::LayoutReader::load(kLayout);   // the reader logs a broken file
    if (!hud) {
        // The reader's line has named the file and its fault; this one says what follows.
        if (eng::FileUtils::getInstance().firstReport(std::string("no HUD ") + kLayout))
            ENG_LOGE(kTag, "the run plays without its HUD (no pause, shop or prop buttons, no counters)");
        return;
    }
    r.addChild(hud, 3);

    r.gamePanel = UIUtils::seekNodeByName(hud, "panel_game");
    r.pausePanel = UIUtils::seekNodeByName(hud, "panel_pause");
    if (!r.gamePanel) ENG_LOGW(kTag, "%s: no 'panel_game': the prop slots stay out of view", kLayout);
    if (!r.pausePanel) ENG_LOGW(kTag, "%s: no 'panel_pause': the run pauses without its panel", kLayout);
    // The HUD's buttons are each their own: two props pressed at once both start, and
    // pause or shop over a held button takes that touch by covering it. The pause
    // panel is a dialog: of its buttons pressed together the first released acts.
    r.setTouchGroup(false);
    if (r.pausePanel) r.pausePanel->setTouchGroup(true);
    r.teachImage = widget<eng::ImageView>(hud, "img_teach", "Image");
    r.newImage = widget<eng::ImageView>(hud, "img_new", "Image");
    r.distanceLabel = widget<eng::AtlasLabel>(hud, "atlasLabel_juli", "AtlasLabel");
    r.coinLabel = widget<eng::AtlasLabel>(hud, "atlasLabel_coin", "AtlasLabel");
    setLabel(r.distanceLabel, r.distance);
    shownScore_ = 0;
    setLabel(widget<eng::AtlasLabel>(hud, "atlasLabel_juli_max", "AtlasLabel"),
             GameManager::getInstance()->getMaxHigh());
    r.comboImage = widget<eng::ImageView>(hud, "img_combo", "Image");
    r.levelImage = widget<eng::ImageView>(hud, "img_level", "Image");
    r.comboLabel = widget<eng::AtlasLabel>(hud, "atlasLabel_combo", "AtlasLabel");
    r.levelLabel = widget<eng::AtlasLabel>(hud, "atlasLabel_level", "AtlasLabel");
    r.effect1 = widget<eng::Armature>(hud, "armatureNode_1", "Armature");
    r.effect2 = widget<eng::Armature>(hud, "armatureNode_2", "Armature");

    // The controls are the layer's: their handlers go to its dispatch.
    GameLayer* layer = &r;
    DataManager* data = DataManager::getInstance();
    char name[32];
    for (int id = 1; id <= rules::kPropCount; ++id) {
        std::snprintf(name, sizeof name, "btn_prop_%d", id);
        UIUtils::initButtonTouch(hud, name, [layer](eng::Node* sender, eng::TouchEventType type) {
            layer->dealButtonTouch(sender, type);
        });
        std::snprintf(name, sizeof name, "atlasLabel_prop_%d", id);
        r.propLabels[id - 1] = widget<eng::AtlasLabel>(hud, name, "AtlasLabel");
        setLabel(r.propLabels[id - 1], data->getDaojuNum(id));
    }
    auto click = [layer](eng::Node* sender) { layer->dealButtonClick(sender); };
    UIUtils::initButtonClick(hud, "btn_pause", click);
    UIUtils::initButtonClick(hud, "btn_shop", click);
    UIUtils::initButtonClick(hud, "btn_main", click);
    r.musicButton = UIUtils::initButtonClick(hud, "btn_music", click);
    UIUtils::initButtonClick(hud, "btn_continue", click);
    UIUtils::initButtonClick(hud, "btn_next", click);
    showMusic(r.musicOn);
    setLabel(r.coinLabel, data->getCoinNum());
    if (r.teachImage) r.teachImage->ignoreContentAdaptWithSize(true);

    const float w = size.width, h = size.height;
    if (eng::Node* body = UIUtils::seekNodeByName(hud, "img_pause")) body->setPositionY(h * 0.55f);
    if (r.comboImage) r.comboImage->setPositionY(h * 0.55f);
    if (eng::Node* top = UIUtils::seekNodeByName(hud, "panel_top")) top->setPosition(0, h);
    if (r.levelImage) r.levelImage->setPositionY(h * 0.7f);
    if (r.effect1) r.effect1->setPosition(w / 2, h / 2);
    if (r.effect2) r.effect2->setPosition(w / 2, h / 2);
}

void RunHud::refresh() {
    DataManager* data = DataManager::getInstance();
    showCoins(data->getCoinNum());
    for (int id = 1; id <= rules::kPropCount; ++id) setLabel(run_.propLabels[id - 1], data->getDaojuNum(id));
}

void RunHud::showCoins(int coins) { setLabel(run_.coinLabel, coins); }

void RunHud::showScore(int score) {
    if (score == shownScore_) return;
    setLabel(run_.distanceLabel, score);
    shownScore_ = score;
}

void RunHud::openPausePanel() {
    if (run_.pausePanel) UIUtils::showDialog(run_.pausePanel, "img_pause", kDialogSeconds);
}

void RunHud::closePausePanel() {
    if (run_.pausePanel) UIUtils::hideDialog(run_.pausePanel, "img_pause", kDialogSeconds);
}

void RunHud::showMusic(bool on) {
    if (run_.musicButton) run_.musicButton->loadTextureNormal(musicPicture(on));
}

void RunHud::turnTeachPage() {
    GameLayer& r = run_;
    if (r.teachPage == 1) {
        r.teachPage = 2;
        if (r.teachImage) r.teachImage->loadTexture("img_bigGift.png");
    } else if (r.teachPage == 2) {
        r.teachPage = 1;
        if (r.teachImage) r.teachImage->loadTexture("tom058.png");
    }
}

void RunHud::showCombo(int count) {
    eng::ImageView* badge = run_.comboImage;
    if (!badge) {
        SoundManager::getInstance()->playEffectMusic(soundFiles[4], false);   // "iceIn.wav"
        return;
    }
    badge->stopAllActions();
    const float x = count < 10 || count > 99 ? 190.0f : 220.0f;   // three digits sit further left
    badge->setPosition(x, run_.visibleSize.height * 0.55f);
    SoundManager::getInstance()->playEffectMusic(soundFiles[4], false);
    badge->setOpacity(0);
    setLabel(run_.comboLabel, count);
    badge->setVisible(true);
    badge->setScale(0);
    badge->runAction(eng::Sequence::create({
        eng::Spawn::create({eng::ScaleTo::create(0.4f, 1.0f), eng::FadeIn::create(0.4f)}),
        eng::DelayTime::create(0.3f),
        eng::Spawn::create({eng::MoveBy::create(0.4f, eng::Vec2(0, 50)), eng::FadeOut::create(0.4f)}),
    }));
}

void RunHud::showLevelBanner(int level) {
    eng::ImageView* banner = run_.levelImage;
    if (!banner) return;
    const eng::Size& size = run_.visibleSize;
    const float y = size.height * 0.7f;
    banner->stopAllActions();
    banner->setPositionX(-200);
    setLabel(run_.levelLabel, level);
    banner->runAction(eng::Sequence::create({
        eng::EaseBackOut::create(eng::MoveTo::create(0.5f, eng::Vec2(240, y))),
        eng::DelayTime::create(0.5f),
        eng::EaseBackIn::create(eng::MoveTo::create(0.5f, eng::Vec2(size.width + 220, y))),
    }));
}

void RunHud::showNewBestBanner() {
    eng::ImageView* banner = run_.newImage;
    if (!banner) return;
    const eng::Size& size = run_.visibleSize;
    const float y = size.height / 2;
    banner->stopAllActions();
    banner->setPositionX(-200);
    banner->runAction(eng::Sequence::create({
        eng::EaseBackOut::create(eng::MoveTo::create(0.5f, eng::Vec2(size.width / 2, y))),
        eng::DelayTime::create(0.5f),
        eng::EaseBackIn::create(eng::MoveTo::create(0.5f, eng::Vec2(size.width + 220, y))),
    }));
}
