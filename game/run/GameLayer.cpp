#include "game/run/GameLayer.h"

#include <cstdio>
#include <cstdlib>

#include "engine/actions/Action.h"
#include "engine/armature/Armature.h"
#include "engine/base/Clock.h"
#include "engine/base/FrameNotes.h"
#include "engine/base/Log.h"
#include "engine/notify/NotificationCenter.h"
#include "engine/scene/Director.h"
#include "game/actors/CatSprite.h"
#include "game/actors/MapSprite.h"
#include "game/actors/PropNode.h"
#include "game/actors/SpriteManager.h"
#include "game/app/SceneManager.h"
#include "game/menus/MainLayer.h"
#include "game/menus/ShopLayer.h"
#include "game/menus/TianLayer.h"
#include "game/names/LayerNames.h"
#include "game/names/Notifications.h"
#include "game/rules/CatModel.h"
#include "game/rules/RunStep.h"
#include "game/run/BgLayer.h"
#include "game/run/TianPopUp.h"
#include "game/state/DataManager.h"
#include "game/state/GameManager.h"
#include "game/state/SoundManager.h"

namespace {

constexpr const char* kTag = "run";

constexpr float kStartAnimSeconds = 1.8f;    // the start animation, then the level banner
constexpr int kAnimStart = 3;                // of "armatureNode_1"
constexpr int kComboStep = 20;               // a badge every 20 coins
constexpr int kComboReset = 150;             // after the badge at 160 the count starts again

}  // namespace

// The run's part of one frame (rules::stepFrame): every step is the layer's own.
struct GameLayer::Frame {
    GameLayer& run;
    void moveBackground(float dt) { run.background->update(dt); }
    void moveCat(float dt) { run.cat->update(dt); }
    void moveTrack(float dt) { run.moveTMXMap(dt); }
    void updateScore(float dt) { run.updateScore(dt); }
    void checkCollision(float dt) { SpriteManager::getInstance()->checkCollision(dt); }
};

// ---------------------------------------------------------------------------
// Creation and the stage

GameLayer* GameLayer::create() {
    eng::FrameNotes::Scope note("run");   // the frame that builds a run, in frame statistics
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

    if (TianPopUp::drawForRun()) {
        scheduleOnce([this](float dt) { popTian(dt); }, TianPopUp::kDelaySeconds, TianPopUp::kTimer);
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
// The HUD and the controls

void GameLayer::initUI() { hud.build(); }

void GameLayer::refush() { hud.refresh(); }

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
        hud.openPausePanel();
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
    hud.openPausePanel();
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
        unschedule(TianPopUp::kTimer);   // no tian pop-up in a run whose shop was opened
        if (game->hostSwitch == 1) game->showInstl();
    } else if (name == "btn_main") {
        // The run goes without a score: the best was stored at the last death, if any.
        SceneManager::getInstance()->addLayer(MainLayer::createLayer());
    } else if (name == "btn_music") {
        musicOn = !musicOn;
        DataManager::getInstance()->setIsMusic(musicOn);   // stored at once; pauses or resumes the music
        hud.showMusic(musicOn);
    } else if (name == "btn_continue") {
        gamePause(false);
        hud.closePausePanel();
    } else if (name == "btn_next") {
        hud.turnTeachPage();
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
    hud.showScore(score);
    if (GameManager::getInstance()->getMaxHigh() < score && !newTipShown) {
        newTipShown = true;
        showNewTips();
    }
    rules::rampStep(score, propColumn.anyRunning(), &speedFactor, &speed, baseSpeed);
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

bool GameLayer::isTianPending() const { return isScheduled(TianPopUp::kTimer); }

// ---------------------------------------------------------------------------
// Props (PropColumn)

void GameLayer::initPropNode() { propColumn.createSlots(); }
bool GameLayer::isPropActive(int id) const { return propColumn.isRunning(id); }
void GameLayer::useFengkuanxiangjiao() { propColumn.start(rules::kPropBanana); }
void GameLayer::useBingtangxueli() { propColumn.start(rules::kPropPear); }
void GameLayer::usefangbaotoukui() { propColumn.start(rules::kPropHelmet); }
void GameLayer::useWudifengche() { propColumn.start(rules::kPropWindmill); }
void GameLayer::cancleProp(int id) { propColumn.cancel(id); }
void GameLayer::refushPropNode(int row) { propColumn.closeGap(row); }
void GameLayer::breakTouKui() { propColumn.breakHelmet(); }
void GameLayer::addCoin(int n) { propColumn.addCoins(n); }

// ---------------------------------------------------------------------------
// Combo and tips (the badges are the HUD's)

void GameLayer::addComboNum() {
    ++comboCount;
    if (comboCount % kComboStep != 0) return;
    hud.showCombo(comboCount);
    if (comboCount >= kComboReset) resetComboNum();
}

void GameLayer::resetComboNum() { comboCount = 0; }

void GameLayer::showLevelTips() { hud.showLevelBanner(level); }

void GameLayer::showNewTips() { hud.showNewBestBanner(); }

void GameLayer::popTian(float) {
    if (!TianPopUp::mayOpen(*this)) {
        ENG_LOGI(kTag, "the tian pop-up is skipped: the cat is dead");
        return;
    }
    SceneManager::getInstance()->addDialog(TianLayer::create());
    gamePause(true);
}

// ---------------------------------------------------------------------------
// Death and revive (RunDeath)

void GameLayer::showResurrection() { deathRoutes.die(); }

void GameLayer::playerResurrection() { deathRoutes.revive(); }

void GameLayer::revive(eng::Ref*) {
    if (!deathRoutes.waitsOnRevive()) {
        ENG_LOGI(kTag, "REVIVE while the run waits on no revive: ignored");
        return;
    }
    schedule([this](float dt) { addRe(dt); }, "addRe");
}

void GameLayer::giftRevive(eng::Ref*) {
    if (!deathRoutes.waitsOnGiftRevive()) {
        ENG_LOGI(kTag, "GIFT_REVIVE while the run waits on no revive: ignored");
        return;
    }
    schedule([this](float dt) { addGiftRe(dt); }, "addGiftRe");
}

void GameLayer::close_ad_2(eng::Ref*) {
    if (!deathRoutes.waitsOnCloseAd2()) {
        ENG_LOGI(kTag, "CLOSE_AD_2 while the run waits on no ad panel 2: ignored");
        return;
    }
    schedule([this](float dt) { addMain(dt); }, "addMain");
}

void GameLayer::addRe(float) {
    unschedule("addRe");
    deathRoutes.reviveFromAd();
}

void GameLayer::addGiftRe(float) {
    unschedule("addGiftRe");
    deathRoutes.reviveFromGift();
}

void GameLayer::addMain(float) {
    unschedule("addMain");
    deathRoutes.showResult();
}
