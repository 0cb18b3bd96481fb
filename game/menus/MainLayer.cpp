#include "game/menus/MainLayer.h"

#include <cstdlib>

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/notify/NotificationCenter.h"
#include "engine/scene/Director.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutReader.h"
#include "game/app/SceneManager.h"
#include "game/app/UIUtils.h"
#include "game/names/LayerNames.h"
#include "game/run/GameLayer.h"
#include "game/state/DataManager.h"
#include "game/state/GameManager.h"
#include "game/state/HostBridge.h"
#include "game/state/SoundManager.h"

namespace {
const char* musicPicture(bool on) { return on ? "xon.png" : "xoff.png"; }
}  // namespace

MainLayer* MainLayer::createLayer() { return makeNamed(new MainLayer(), LayerName::kMain); }

bool MainLayer::init() {
    if (!BaseLayer::init()) return false;
    SoundManager::getInstance()->playGameBgMusic(1);   // plays only with the sound switch on

    // Both the keypad and a listener of its own route key releases here, so one
    // release of the back key asks the host to exit twice.
    setKeypadEnabled(true);
    eng::KeyboardListener* keys = eng::KeyboardListener::create();
    keys->onKeyReleased = [this](eng::KeyCode code) { onKeyReleased(code); };
    eng::Director::getInstance().getEventDispatcher().addListener(keys, this);
    return true;
}

void MainLayer::initData() { isMusic = DataManager::getInstance()->getIsMusic(); }

void MainLayer::initUI() {
    eng::Node* root = eng::LayoutReader::load("MainLayer.csb");   // the reader logs a broken file
    if (!root) return;
    addChild(root);
    aboutPanel = UIUtils::seekNodeByName(root, "panel_about");
    if (eng::Node* logo = UIUtils::seekNodeByName(root, "img_logo")) UIUtils::showShakeAction(logo, 1.0f, true);

    auto click = [this](eng::Node* sender) { dealButtonClick(sender); };
    UIUtils::initButtonClick(root, "btn_about", click);
    UIUtils::initButtonClick(root, "btn_start", click);
    UIUtils::initButtonClick(root, "btn_close", click);
    eng::Node* about = UIUtils::seekNodeByName(root, "img_about");
    musicButton = UIUtils::initButtonClick(root, "btn_music", click);
    if (musicButton) musicButton->loadTextureNormal(musicPicture(isMusic));
    if (about) about->setPosition(visibleSize.width / 2, visibleSize.height / 2);   // in the about panel
}

void MainLayer::onEnter() {
    BaseLayer::onEnter();
    srand48(static_cast<long>(eng::clock::now()));
    GameManager* game = GameManager::getInstance();
    if (game->hostSwitch == 1 && game->selfSwitch == 1) game->showInstl();
    game->showBanner();
}

void MainLayer::onExit() {
    eng::NotificationCenter::getInstance().removeAllObservers(this);
    BaseLayer::onExit();
}

void MainLayer::onKeyReleased(eng::KeyCode code) {
    if (code == eng::KeyCode::Back) HostBridge::get().call("exitGame");
}

void MainLayer::dealButtonClick(eng::Node* sender) {
    // The click sound follows the switch as it was before this click.
    SoundManager::getInstance()->playBtnClickAudio();
    const std::string& name = sender->getName();
    if (name == "btn_about") {
        UIUtils::showDialog(aboutPanel, "img_about", 0.2f);
    } else if (name == "btn_close") {
        UIUtils::hideDialog(aboutPanel, "img_about", 0.2f);
    } else if (name == "btn_music") {
        isMusic = !isMusic;
        DataManager::getInstance()->setIsMusic(isMusic);   // stores it, resumes or pauses the music
        if (musicButton) musicButton->loadTextureNormal(musicPicture(isMusic));
    } else if (name == "btn_start") {
        // The run replaces every layer, this menu included: nothing of `this` after it.
        SceneManager::getInstance()->addLayer(GameLayer::createLayer());
    }
}
