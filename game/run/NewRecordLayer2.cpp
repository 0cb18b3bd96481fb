#include "game/run/NewRecordLayer2.h"

#include <cstdlib>

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/scene/Director.h"
#include "engine/ui/AtlasLabel.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "game/app/SceneManager.h"
#include "game/app/UIUtils.h"
#include "game/menus/TipLayer.h"
#include "game/run/GameLayer.h"
#include "game/state/GameManager.h"
#include "game/state/Strings.h"

namespace {

constexpr const char* kLayout = "NewRecordLayer2.csb";
constexpr int kNewRecordForm = 2;
constexpr int kConfettiZ = 10;

}  // namespace

NewRecordLayer2* NewRecordLayer2::create() { return eng::initAndAutorelease(new NewRecordLayer2()); }

NewRecordLayer2* NewRecordLayer2::createLayer(int form) {
    NewRecordLayer2* layer = create();
    if (!layer) return nullptr;
    layer->form = form;
    layer->initLayer(form);
    return layer;
}

bool NewRecordLayer2::init() {
    // The plain layer's initialisation only, not the dialog base's.
    if (!eng::Layer::init()) return false;
    srand48(static_cast<long>(eng::clock::now()));
    GameManager* game = GameManager::getInstance();
    eng::Node* content = UIUtils::addDialogLayout(this, kLayout);
    if (content) {
        auto release = [this](eng::Node* sender) { dealRelease(sender); };
        continueButton = UIUtils::initButtonRelease(content, "Button_continue", release);
        onlineButton = UIUtils::initButtonRelease(content, "Button_online", release);
        lotteryButton = UIUtils::initButtonRelease(content, "Button_lottery", release);
        recordLabel = UIUtils::seekWidget<eng::AtlasLabel>(content, "AtlasLabel_record", kLayout, "AtlasLabel");
        nowLabel = UIUtils::seekWidget<eng::AtlasLabel>(content, "AtlasLabel_now", kLayout, "AtlasLabel");
        titleImage = UIUtils::seekWidget<eng::ImageView>(content, "Image_title", kLayout, "Image");
        // Read once: the best was stored when the cat died, the run's score with it.
        if (recordLabel) recordLabel->setString(toString(game->getMaxHigh()));
        if (nowLabel) nowLabel->setString(toString(game->lastHigh));
        if (lotteryButton) UIUtils::showPulseAction(lotteryButton);
    }
    game->showInstl();   // every time, whatever the switches
    return true;
}

void NewRecordLayer2::initLayer(int shown) {
    if (shown != kNewRecordForm) return;
    if (titleImage) titleImage->loadTexture("text_new.png");
    // Confetti from the top centre of the screen.
    const eng::Size screen = eng::Director::getInstance().getVisibleSize();
    eng::ParticleSystem* confetti = eng::ParticleSystem::create("sui.plist");
    confetti->setTextureWithRect("sui.png", eng::Rect(0, 0, 120, 120));
    confetti->setPosition(screen.width / 2, screen.height);
    addChild(confetti, kConfettiZ);
}

void NewRecordLayer2::dealRelease(eng::Node* sender) {
    const std::string& name = sender->getName();
    if (name == "Button_continue") {
        // The new run replaces every layer, this dialog and the old run included:
        // nothing of `this` after it.
        SceneManager::getInstance()->addLayer(GameLayer::createLayer());
    } else if (name == "Button_lottery") {
        SceneManager::getInstance()->addDialog(TipLayer::createLayer(TipLayer::kAd1, 0));   // over this dialog
    }
    // "Button_online": nothing.
}
