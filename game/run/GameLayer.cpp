#include "game/run/GameLayer.h"

#include <cstdio>
#include <cstdlib>

#include "engine/actions/Action.h"
#include "engine/armature/Armature.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/files/FileUtils.h"
#include "engine/notify/NotificationCenter.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/scene/Director.h"
#include "engine/ui/AtlasLabel.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LayoutReader.h"
#include "game/actors/CatSprite.h"
#include "game/actors/MapSprite.h"
#include "game/actors/PropNode.h"
#include "game/actors/SpriteManager.h"
#include "game/app/MainScene.h"
#include "game/app/SceneManager.h"
#include "game/app/UIUtils.h"
#include "game/menus/GiftLayer.h"
#include "game/menus/MainLayer.h"
#include "game/menus/ShopLayer.h"
#include "game/menus/TianLayer.h"
#include "game/names/Gifts.h"
#include "game/names/LayerNames.h"
#include "game/names/Notifications.h"
#include "game/rules/CatModel.h"
#include "game/rules/RunStep.h"
#include "game/run/BgLayer.h"
#include "game/run/DeadLayer.h"
#include "game/run/NewRecordLayer.h"
#include "game/run/NewRecordLayer2.h"
#include "game/state/DataManager.h"
#include "game/state/GameManager.h"
#include "game/state/SoundManager.h"
#include "game/state/Strings.h"

namespace {

constexpr const char* kTag = "run";
constexpr const char* kLayout = "GameLayer.csb";

constexpr int kSlotCount = 3;
constexpr float kDialogSeconds = 0.2f;       // the pause panel's pop-in and shrink
constexpr float kStartAnimSeconds = 1.8f;    // the start animation, then the level banner
constexpr float kTianDelaySeconds = 10;      // the tian pop-up, into the run
constexpr int kComboStep = 20;
constexpr int kComboReset = 150;

// Effect animation numbers of "gameAnimation".
constexpr int kAnimCoins = 0, kAnimFrost = 1, kAnimStart = 3;

constexpr const char* kTianTimer = "popTian";

const char* musicPicture(bool on) { return on ? "xon.png" : "xoff.png"; }

template <class T>
T* widget(eng::Node* root, const std::string& name, const char* kind) {
    return UIUtils::seekWidget<T>(root, name, kLayout, kind);
}

void setLabel(eng::AtlasLabel* label, int value) {
    if (label) label->setString(toString(value));
}

bool onRootScene(const char* name) {
    return MainScene::g_mainScene && MainScene::g_mainScene->getChildByName(name);
}

}  // namespace

// ---------------------------------------------------------------------------
// Creation and the stage

GameLayer* GameLayer::create() {
    auto* layer = new GameLayer();
    if (!layer->init()) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

GameLayer* GameLayer::createLayer() {
    GameLayer* layer = create();
    if (layer) layer->setName(LayerName::kGame);
    return layer;
}

GameLayer::~GameLayer() { SpriteManager::getInstance()->forgetGameLayer(this); }

// The run's part of one frame (rules::stepFrame): every step is the layer's own.
struct GameLayer::Frame {
    GameLayer& run;
    void moveBackground(float dt) { run.background->update(dt); }
    void moveCat(float dt) { run.cat->update(dt); }
    void moveTrack(float dt) { run.moveTMXMap(dt); }
    void updateScore(float dt) { run.updateScore(dt); }
    void checkCollision(float dt) { SpriteManager::getInstance()->checkCollision(dt); }
};

void GameLayer::initData() {
    musicOn = DataManager::getInstance()->getIsMusic();
    teachPage = 1;
    paused = over = newTipShown = false;
    prop1Active = prop2Active = prop3Active = prop4Active = false;
    level = 1;
    comboCount = 0;
    nextMapId = 1;
    distance = 0;
    nextSlotIndex = 0;
    baseSpeed = rules::kBaseSpeed;
    dashSpeed = rules::kDashSpeed;
    coinFactor = 1;
    speedFactor = rules::kStartSpeedFactor;
}

bool GameLayer::init() {
    if (!BaseLayer::init()) return false;
    srand48(static_cast<long>(eng::clock::now()));

    // The keypad and a listener of its own both deliver key releases here, so each
    // release arrives twice; the second finds the run paused and does nothing.
    setKeypadEnabled(true);
    eng::KeyboardListener* keys = eng::KeyboardListener::create();
    keys->onKeyReleased = [this](eng::KeyCode code) { onKeyReleased(code); };
    keys->onKeyPressed = [this](eng::KeyCode code) { onKeyPressed(code); };
    eng::Director::getInstance().getEventDispatcher().addListener(keys, this);

    beginGame();
    scheduleUpdate();

    // The tian pop-up: only with the host switch at 0, on an even draw, at most four
    // runs a day. The count goes up when it is scheduled, not when it shows.
    GameManager* game = GameManager::getInstance();
    if (game->hostSwitch == 0 && lrand48() % 10 > 4 && game->takeTianPopUp()) {
        scheduleOnce([this](float dt) { popTian(dt); }, kTianDelaySeconds, kTianTimer);
    }
    return true;
}

void GameLayer::onEnter() {
    BaseLayer::onEnter();
    eng::NotificationCenter& center = eng::NotificationCenter::getInstance();
    center.addObserver(this, GIFT_REVIVE, [this](eng::Ref* sender) { giftRevive(sender); });
    center.addObserver(this, Notification::kRevive, [this](eng::Ref* sender) { revive(sender); });
    center.addObserver(this, Notification::kCloseAd2, [this](eng::Ref* sender) { close_ad_2(sender); });
    GameManager* game = GameManager::getInstance();
    if (game->hostSwitch == 1 && game->selfSwitch == 1) {
        // Before the run: the shop, whose start button lets it go and whose close button
        // returns to the main menu.
        gamePause(true);
        showShop(1);
    }
}

void GameLayer::onExit() {
    eng::NotificationCenter::getInstance().removeAllObservers(this);
    GameManager::getInstance()->newRecordFlag = false;
    SpriteManager::getInstance()->forgetGameLayer(this);
    BaseLayer::onExit();
}

void GameLayer::showShop(int mode) {
    SceneManager::getInstance()->addDialog(ShopLayer::createLayer(mode));
}

// ---------------------------------------------------------------------------
// The HUD

void GameLayer::initUI() {
    background = BgLayer::createBgLayer();
    addChild(background, 0);

    eng::Armature* deco = UIUtils::getArmature("gameAnimation");
    addChild(deco, 1);
    deco->setPosition(135, 355);
    deco->play(0, true);
    deco = UIUtils::getArmature("gameAnimation");
    addChild(deco, 1);
    deco->setPosition(390, 715);
    deco->play(1, true);

    eng::ParticleSystem* motes =
        UIUtils::playParticle("monkeyParticle_6.plist", eng::Vec2(visibleSize.width / 2, visibleSize.height / 2), this);
    motes->setLocalZOrder(2);

    eng::Node* hud = eng::LayoutReader::load(kLayout);   // the reader logs a broken file
    if (!hud) {
        // The reader's line has named the file and its fault; this one says what follows.
        if (eng::FileUtils::getInstance().firstReport(std::string("no HUD ") + kLayout))
            ENG_LOGE(kTag, "the run plays without its HUD (no pause, shop or prop buttons, no counters)");
        return;
    }
    addChild(hud, 3);

    gamePanel = UIUtils::seekNodeByName(hud, "panel_game");
    pausePanel = UIUtils::seekNodeByName(hud, "panel_pause");
    if (!gamePanel) ENG_LOGW(kTag, "%s: no 'panel_game': the prop slots stay out of view", kLayout);
    if (!pausePanel) ENG_LOGW(kTag, "%s: no 'panel_pause': the run pauses without its panel", kLayout);
    teachImage = widget<eng::ImageView>(hud, "img_teach", "Image");
    newImage = widget<eng::ImageView>(hud, "img_new", "Image");
    distanceLabel = widget<eng::AtlasLabel>(hud, "atlasLabel_juli", "AtlasLabel");
    coinLabel = widget<eng::AtlasLabel>(hud, "atlasLabel_coin", "AtlasLabel");
    setLabel(distanceLabel, distance);
    shownScore = 0;
    setLabel(widget<eng::AtlasLabel>(hud, "atlasLabel_juli_max", "AtlasLabel"), GameManager::getInstance()->getMaxHigh());
    comboImage = widget<eng::ImageView>(hud, "img_combo", "Image");
    levelImage = widget<eng::ImageView>(hud, "img_level", "Image");
    comboLabel = widget<eng::AtlasLabel>(hud, "atlasLabel_combo", "AtlasLabel");
    levelLabel = widget<eng::AtlasLabel>(hud, "atlasLabel_level", "AtlasLabel");
    effect1 = widget<eng::Armature>(hud, "armatureNode_1", "Armature");
    effect2 = widget<eng::Armature>(hud, "armatureNode_2", "Armature");

    DataManager* data = DataManager::getInstance();
    char name[32];
    for (int id = 1; id <= rules::kPropCount; ++id) {
        std::snprintf(name, sizeof name, "btn_prop_%d", id);
        UIUtils::initButtonTouch(hud, name, [this](eng::Node* sender, eng::TouchEventType type) {
            dealButtonTouch(sender, type);
        });
        std::snprintf(name, sizeof name, "atlasLabel_prop_%d", id);
        propLabels[id - 1] = widget<eng::AtlasLabel>(hud, name, "AtlasLabel");
        setLabel(propLabels[id - 1], data->getDaojuNum(id));
    }
    auto click = [this](eng::Node* sender) { dealButtonClick(sender); };
    UIUtils::initButtonClick(hud, "btn_pause", click);
    UIUtils::initButtonClick(hud, "btn_shop", click);
    UIUtils::initButtonClick(hud, "btn_main", click);
    musicButton = UIUtils::initButtonClick(hud, "btn_music", click);
    UIUtils::initButtonClick(hud, "btn_continue", click);
    UIUtils::initButtonClick(hud, "btn_next", click);
    if (musicButton) musicButton->loadTextureNormal(musicPicture(musicOn));
    setLabel(coinLabel, data->getCoinNum());
    if (teachImage) teachImage->ignoreContentAdaptWithSize(true);

    const float w = visibleSize.width, h = visibleSize.height;
    if (eng::Node* body = UIUtils::seekNodeByName(hud, "img_pause")) body->setPositionY(h * 0.55f);
    if (comboImage) comboImage->setPositionY(h * 0.55f);
    if (eng::Node* top = UIUtils::seekNodeByName(hud, "panel_top")) top->setPosition(0, h);
    if (levelImage) levelImage->setPositionY(h * 0.7f);
    if (effect1) effect1->setPosition(w / 2, h / 2);
    if (effect2) effect2->setPosition(w / 2, h / 2);
}

void GameLayer::refush() {
    DataManager* data = DataManager::getInstance();
    setLabel(coinLabel, data->getCoinNum());
    for (int id = 1; id <= rules::kPropCount; ++id) setLabel(propLabels[id - 1], data->getDaojuNum(id));
}

bool GameLayer::onTouchBegan(eng::Touch*) {
    // The windmill leaps by itself: a tap is not taken. The pause state is not looked
    // at: the panels and dialogs over a paused run take the touches themselves.
    if (prop4Active) return false;
    if (cat) cat->jump();
    return true;
}

void GameLayer::onKeyReleased(eng::KeyCode code) {
    if (paused) return;   // a key never closes a panel or a dialog
    if (code == eng::KeyCode::Back) {
        gamePause(true);
        if (pausePanel) UIUtils::showDialog(pausePanel, "img_pause", kDialogSeconds);
    } else if (code == eng::KeyCode::P) {
        // The desktop's pause key is the pause button: the same panel, the same ad.
        SoundManager::getInstance()->playBtnClickAudio();
        pauseWithPanel();
    }
}

void GameLayer::onKeyPressed(eng::KeyCode code) {
    // The desktop's leap keys are a tap on the track; over a paused run no panel takes
    // a key as it takes a touch, so they leap only while the run plays.
    if ((code == eng::KeyCode::Space || code == eng::KeyCode::Up) && !paused && !over) onTouchBegan(nullptr);
}

void GameLayer::pauseWithPanel() {
    gamePause(true);
    if (pausePanel) UIUtils::showDialog(pausePanel, "img_pause", kDialogSeconds);
    GameManager* game = GameManager::getInstance();
    if (game->hostSwitch == 1) game->showInstl();
}

void GameLayer::dealButtonClick(eng::Node* sender) {
    SoundManager::getInstance()->playBtnClickAudio();
    const std::string& name = sender->getName();
    GameManager* game = GameManager::getInstance();
    if (name == "btn_pause") {
        pauseWithPanel();
    } else if (name == "btn_shop") {
        gamePause(true);
        showShop(2);
        unschedule(kTianTimer);   // no tian pop-up in a run whose shop was opened
        if (game->hostSwitch == 1) game->showInstl();
    } else if (name == "btn_main") {
        // The run goes without a score: the best was stored at the last death, if any.
        SceneManager::getInstance()->addLayer(MainLayer::createLayer());
    } else if (name == "btn_music") {
        musicOn = !musicOn;
        DataManager::getInstance()->setIsMusic(musicOn);   // stored at once; pauses or resumes the music
        if (musicButton) musicButton->loadTextureNormal(musicPicture(musicOn));
    } else if (name == "btn_continue") {
        gamePause(false);
        if (pausePanel) UIUtils::hideDialog(pausePanel, "img_pause", kDialogSeconds);
    } else if (name == "btn_next") {
        if (teachPage == 1) {
            teachPage = 2;
            if (teachImage) teachImage->loadTexture("img_bigGift.png");
        } else if (teachPage == 2) {
            teachPage = 1;
            if (teachImage) teachImage->loadTexture("tom058.png");
        }
    }
}

void GameLayer::dealButtonTouch(eng::Node* sender, eng::TouchEventType type) {
    switch (type) {
        case eng::TouchEventType::Began:
            SoundManager::getInstance()->playBtnClickAudio();
            sender->setScale(0.95f);
            break;
        case eng::TouchEventType::Moved: break;
        case eng::TouchEventType::Canceled: sender->setScale(1.0f); break;
        case eng::TouchEventType::Ended: {
            sender->setScale(1.0f);
            char name[32];
            for (int id = 1; id <= rules::kPropCount; ++id) {
                std::snprintf(name, sizeof name, "btn_prop_%d", id);
                if (sender->getName() != name) continue;
                DataManager* data = DataManager::getInstance();
                if (data->getDaojuNum(id) < 1) return;   // none left: nothing starts
                switch (id) {
                    case rules::kPropBanana: useFengkuanxiangjiao(); break;
                    case rules::kPropPear: useBingtangxueli(); break;
                    case rules::kPropHelmet: usefangbaotoukui(); break;
                    case rules::kPropWindmill: useWudifengche(); break;
                }
                data->setDaojuNum(id, -1);   // a prop already running still costs one and refills
                refush();
                return;
            }
            break;
        }
    }
}

// ---------------------------------------------------------------------------
// The run and its step

void GameLayer::beginGame() {
    speed = rules::speedFor(speedFactor, false, false, baseSpeed, dashSpeed);
    initPropNode();
    SpriteManager* registry = SpriteManager::getInstance();
    registry->clearAllData();
    // The first chunk's bottom edge starts 1500 above the screen's: the run opens on
    // an empty stretch, the second chunk exactly on top of the first.
    chunkA = loadMap();
    chunkB = loadMap();
    chunkA->setPosition(0, rules::kChunkStartY);
    chunkB->setPosition(0, rules::kChunkStartY + rules::kChunkHeight);
    cat = registry->createCatSprite();
    cat->setPosition(rules::kCatX, rules::kCatY);
    addChild(cat, 2);
    registry->setGameLayer(this);

    if (effect1) {
        effect1->setVisible(true);
        effect1->play(kAnimStart, false);
        eng::Armature* start = effect1;
        effect1->runAction(eng::Sequence::create({
            eng::DelayTime::create(kStartAnimSeconds),
            eng::CallFunc::create([this, start] {
                start->setVisible(false);
                showLevelTips();
            }),
        }));
    }
}

MapSprite* GameLayer::loadMap() {
    MapSprite* chunk = MapSprite::createMapSprite(nextMapId);
    addChild(chunk, 1);
    nextMapId = rules::nextLevel(nextMapId);
    return chunk;
}

void GameLayer::update(float dt) {
    if (paused || over) return;
    // A contact may end the run, and the run's layer with it.
    const eng::RefPtr<GameLayer> keep(this);
    Frame frame{*this};
    rules::stepFrame(frame, dt);
}

void GameLayer::moveTMXMap(float dt) {
    const rules::TrackStep step =
        rules::scrollTrack(speed, dt, distance, chunkA->getPositionY(), chunkB->getPositionY());
    distance = step.distance;
    auto move = [this](MapSprite** chunk, const rules::ChunkStep& to) {
        if (to.replaced) {
            removeChild(*chunk, true);   // its objects leave the registry with it
            *chunk = loadMap();
            (*chunk)->setPosition(0, to.y);
        } else {
            (*chunk)->setPositionY(to.y);
        }
    };
    move(&chunkA, step.a);
    move(&chunkB, step.b);
}

int GameLayer::getScore() const { return rules::scoreOf(distance); }

void GameLayer::updateScore(float) {
    const int score = rules::scoreOf(distance);
    if (score != shownScore) {
        setLabel(distanceLabel, score);
        shownScore = score;
    }
    if (GameManager::getInstance()->getMaxHigh() < score && !newTipShown) {
        newTipShown = true;
        showNewTips();
    }
    rules::rampStep(score, prop1Active || prop2Active || prop3Active || prop4Active, &speedFactor, &speed, baseSpeed);
}

void GameLayer::gamePause(bool pause) {
    // A dead cat goes on only through a revive (playerResurrection): a dialog that
    // resumes the run it paused (the tian pop-up's, over a death) must not wake it.
    if (!pause && isDead()) {
        ENG_LOGI(kTag, "the run is not resumed while the cat is dead");
        return;
    }
    paused = pause;
    if (cat) cat->pauseAction(pause);
    // A prop's time and the effects stand still with the run.
    std::vector<eng::Node*> held = {effect1, effect2};
    for (const eng::RefPtr<PropNode>& slot : propSlots) held.push_back(slot.get());
    for (eng::Node* node : held) {
        if (!node) continue;
        if (pause) {
            node->pause();
        } else {
            node->resume();
        }
    }
}

void GameLayer::gameOver(bool) {
    over = true;
    const eng::RefPtr<GameLayer> keep(this);   // the main menu removes this layer
    SceneManager::getInstance()->addLayer(MainLayer::createLayer());
}

bool GameLayer::isTianPending() const { return isScheduled(kTianTimer); }

// ---------------------------------------------------------------------------
// Props

void GameLayer::initPropNode() {
    propSlots.clear();
    for (int i = 0; i < kSlotCount; ++i) {
        PropNode* slot = PropNode::createNode();
        if (!slot) continue;
        if (gamePanel) gamePanel->addChild(slot);
        propSlots.emplace_back(slot);
    }
}

bool GameLayer::isPropActive(int id) const {
    switch (id) {
        case 1: return prop1Active;
        case 2: return prop2Active;
        case 3: return prop3Active;
        case 4: return prop4Active;
        default: return false;
    }
}

PropNode* GameLayer::slotShowing(int propId) const {
    for (const eng::RefPtr<PropNode>& slot : propSlots) {
        if (slot->getPropId() == propId) return slot.get();
    }
    return nullptr;
}

void GameLayer::takeSlot(int propId) {
    // Props 2 and 4 never run together, so one of the three is always free here.
    for (const eng::RefPtr<PropNode>& slot : propSlots) {
        if (slot->getPropId() != 0) continue;
        slot->initItemStatus(propId, nextSlotIndex);
        ++nextSlotIndex;
        return;
    }
    ENG_LOGW(kTag, "prop %d: no free slot (%zu slots)", propId, propSlots.size());
}

void GameLayer::useFengkuanxiangjiao() {
    if (prop1Active) {
        if (PropNode* slot = slotShowing(1)) slot->fullTime();
        return;
    }
    coinFactor = 2;
    prop1Active = true;
    takeSlot(1);
    if (effect1) {
        effect1->stopAllActions();   // also the start's pending banner
        effect1->play(kAnimCoins, true);
        effect1->setVisible(true);
    }
}

void GameLayer::useBingtangxueli() {
    if (prop2Active) {
        if (PropNode* slot = slotShowing(2)) slot->fullTime();
        return;
    }
    prop2Active = true;
    if (prop4Active) {
        if (PropNode* slot = slotShowing(4)) slot->removeProp();
    }
    speed = rules::speedFor(speedFactor, true, false, baseSpeed, dashSpeed);
    takeSlot(2);
    if (effect2) {
        effect2->stopAllActions();
        effect2->play(kAnimFrost, true);
        effect2->setVisible(true);
    }
}

void GameLayer::usefangbaotoukui() {
    if (prop3Active) {
        if (PropNode* slot = slotShowing(3)) slot->fullTime();
        return;
    }
    prop3Active = true;
    takeSlot(3);
    if (cat) cat->useTouKui();
}

void GameLayer::useWudifengche() {
    if (prop4Active) {
        if (PropNode* slot = slotShowing(4)) slot->fullTime();
        return;
    }
    prop4Active = true;
    if (prop2Active) {
        if (PropNode* slot = slotShowing(2)) slot->removeProp();
    }
    speed = rules::speedFor(speedFactor, false, true, baseSpeed, dashSpeed);
    takeSlot(4);
    if (cat) cat->useFengChe();
}

void GameLayer::cancleProp(int id) {
    switch (id) {
        case 1:
            coinFactor = 1;
            prop1Active = false;
            if (effect1) effect1->setVisible(false);
            break;
        case 2:
            speed = rules::speedFor(speedFactor, false, false, baseSpeed, dashSpeed);
            prop2Active = false;
            if (effect2) effect2->setVisible(false);
            break;
        case 3:
            prop3Active = false;
            if (cat) cat->cancleTouKui();
            break;
        case 4:
            speed = rules::speedFor(speedFactor, false, false, baseSpeed, dashSpeed);
            prop4Active = false;
            if (cat) cat->cancleFengChe();
            break;
        default: break;
    }
}

void GameLayer::refushPropNode(int row) {
    int greatest = -1;
    for (const eng::RefPtr<PropNode>& slot : propSlots) {
        if (slot->getPosIndex() > row) slot->moveUp(slot->getPosIndex() - 1);
        if (slot->getPosIndex() > greatest) greatest = slot->getPosIndex();
    }
    nextSlotIndex = greatest + 1;   // 0 when none is busy: free slots have row -1
}

void GameLayer::breakTouKui() {
    if (PropNode* slot = slotShowing(3)) slot->removeProp();
}

void GameLayer::addCoin(int n) {
    DataManager* data = DataManager::getInstance();
    data->setCoinNum(n * coinFactor);
    setLabel(coinLabel, data->getCoinNum());
}

// ---------------------------------------------------------------------------
// Combo and tips

void GameLayer::addComboNum() {
    ++comboCount;
    if (comboCount % kComboStep != 0) return;
    if (comboImage) {
        comboImage->stopAllActions();
        const float x = comboCount < 10 || comboCount > 99 ? 190.0f : 220.0f;   // three digits sit further left
        comboImage->setPosition(x, visibleSize.height * 0.55f);
        SoundManager::getInstance()->playEffectMusic(soundFiles[4], false);   // "iceIn.wav"
        comboImage->setOpacity(0);
        setLabel(comboLabel, comboCount);
        comboImage->setVisible(true);
        comboImage->setScale(0);
        comboImage->runAction(eng::Sequence::create({
            eng::Spawn::create({eng::ScaleTo::create(0.4f, 1.0f), eng::FadeIn::create(0.4f)}),
            eng::DelayTime::create(0.3f),
            eng::Spawn::create({eng::MoveBy::create(0.4f, eng::Vec2(0, 50)), eng::FadeOut::create(0.4f)}),
        }));
    } else {
        SoundManager::getInstance()->playEffectMusic(soundFiles[4], false);
    }
    if (comboCount >= kComboReset) resetComboNum();
}

void GameLayer::resetComboNum() { comboCount = 0; }

void GameLayer::showLevelTips() {
    if (!levelImage) return;
    const float y = visibleSize.height * 0.7f;
    levelImage->stopAllActions();
    levelImage->setPositionX(-200);
    setLabel(levelLabel, level);
    levelImage->runAction(eng::Sequence::create({
        eng::EaseBackOut::create(eng::MoveTo::create(0.5f, eng::Vec2(240, y))),
        eng::DelayTime::create(0.5f),
        eng::EaseBackIn::create(eng::MoveTo::create(0.5f, eng::Vec2(visibleSize.width + 220, y))),
    }));
}

void GameLayer::showNewTips() {
    if (!newImage) return;
    const float y = visibleSize.height / 2;
    newImage->stopAllActions();
    newImage->setPositionX(-200);
    newImage->runAction(eng::Sequence::create({
        eng::EaseBackOut::create(eng::MoveTo::create(0.5f, eng::Vec2(visibleSize.width / 2, y))),
        eng::DelayTime::create(0.5f),
        eng::EaseBackIn::create(eng::MoveTo::create(0.5f, eng::Vec2(visibleSize.width + 220, y))),
    }));
}

void GameLayer::popTian(float) {
    if (isDead() || over) {
        ENG_LOGI(kTag, "the tian pop-up is skipped: the cat is dead");
        return;
    }
    SceneManager::getInstance()->addDialog(TianLayer::create());
    gamePause(true);
}

// ---------------------------------------------------------------------------
// Death and revive

void GameLayer::showResurrection() {
    resetComboNum();
    gamePause(true);
    if (cat) cat->death();

    // The best score is settled at every death, before any offer, so a new best stays
    // stored whatever the player chooses next.
    GameManager* game = GameManager::getInstance();
    const int score = rules::scoreOf(distance);
    game->lastHigh = score;
    if (game->getMaxHigh() < score) {
        game->setMaxHigh(score);
        game->newRecordFlag = true;
    }

    SceneManager* scenes = SceneManager::getInstance();
    if (game->hostSwitch == 0) {
        if (!game->takeReviveOffer()) {
            gameOver(false);   // the day's offers are spent: straight to the main menu
            return;
        }
        deathRoute = DeathRoute::Offer;
        scenes->addDialog(NewRecordLayer::create());
    } else if (game->selfSwitch == 1) {
        deathRoute = DeathRoute::Dialog;
        scenes->addDialog(DeadLayer::create());
    } else {
        deathRoute = DeathRoute::Gift;
        scenes->addDialog(GiftLayer::createLayer(Gift::kRevive));
    }
}

void GameLayer::playerResurrection() {
    SceneManager::getInstance()->removeLayerByName(LayerName::kReviveOffer);
    deathRoute = DeathRoute::None;
    gamePause(false);
    useWudifengche();   // the obstacle that killed the cat is still there: the windmill smashes it
    refush();
}

bool GameLayer::resultShown() const { return over || onRootScene(LayerName::kResult); }

bool GameLayer::waitingOnAd2() const {
    return deathRoute == DeathRoute::Dialog && !resultShown() && onRootScene(LayerName::kTip);
}

void GameLayer::revive(eng::Ref*) {
    // The host's revive answers ad panel 2 (or a revive offer); one per death, and none
    // once the run has ended in the result dialog.
    if ((deathRoute != DeathRoute::Dialog && deathRoute != DeathRoute::Offer) || resultShown()) {
        ENG_LOGI(kTag, "REVIVE while the run waits on no revive: ignored");
        return;
    }
    schedule([this](float dt) { addRe(dt); }, "addRe");
}

void GameLayer::giftRevive(eng::Ref*) {
    if (!isDead() || resultShown()) {
        ENG_LOGI(kTag, "GIFT_REVIVE while the run waits on no revive: ignored");
        return;
    }
    schedule([this](float dt) { addGiftRe(dt); }, "addGiftRe");
}

void GameLayer::close_ad_2(eng::Ref*) {
    if (!waitingOnAd2()) {
        ENG_LOGI(kTag, "CLOSE_AD_2 while the run waits on no ad panel 2: ignored");
        return;
    }
    schedule([this](float dt) { addMain(dt); }, "addMain");
}

void GameLayer::addRe(float) {
    unschedule("addRe");
    // Checked again: another answer of the same frame may have revived or ended the run.
    if (!isDead() || resultShown()) return;
    const eng::RefPtr<GameLayer> keep(this);
    SceneManager* scenes = SceneManager::getInstance();
    scenes->removeLayerByName(LayerName::kDead);
    scenes->removeLayerByName(LayerName::kTip);
    playerResurrection();
}

void GameLayer::addGiftRe(float) {
    unschedule("addGiftRe");
    if (!isDead() || resultShown()) return;
    const eng::RefPtr<GameLayer> keep(this);
    SceneManager::getInstance()->removeLayerByName(LayerName::kDead);
    playerResurrection();
}

void GameLayer::addMain(float) {
    unschedule("addMain");
    if (!waitingOnAd2()) return;
    ENG_LOGD(kTag, "gameover false");
    const eng::RefPtr<GameLayer> keep(this);
    const int form = GameManager::getInstance()->newRecordFlag ? 2 : 1;
    SceneManager::getInstance()->addLayer(NewRecordLayer2::createLayer(form));
}
