#include "game/run/RunDeath.h"

#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "game/actors/CatSprite.h"
#include "game/app/MainScene.h"
#include "game/app/SceneManager.h"
#include "game/menus/GiftLayer.h"
#include "game/names/Gifts.h"
#include "game/names/LayerNames.h"
#include "game/rules/RunRules.h"
#include "game/run/DeadLayer.h"
#include "game/run/GameLayer.h"
#include "game/run/NewRecordLayer.h"
#include "game/run/NewRecordLayer2.h"
#include "game/state/GameManager.h"

namespace {

constexpr const char* kTag = "run";

bool onRootScene(const char* name) {
    return MainScene::g_mainScene && MainScene::g_mainScene->getChildByName(name);
}

}  // namespace

void RunDeath::die() {
    GameLayer& r = run_;
    r.resetComboNum();
    r.gamePause(true);
    if (r.cat) r.cat->death();

    // The best score is settled at every death, before any offer, so a new best stays
    // stored whatever the player chooses next.
    GameManager* game = GameManager::getInstance();
    const int score = rules::scoreOf(r.distance);
    game->lastHigh = score;
    if (game->getMaxHigh() < score) {
        game->setMaxHigh(score);
        game->newRecordFlag = true;
    }

    SceneManager* scenes = SceneManager::getInstance();
    if (game->hostSwitch == 0) {
        if (!game->takeReviveOffer()) {
            r.gameOver(false);   // the day's offers are spent: straight to the main menu
            return;
        }
        route_ = Route::Offer;
        scenes->addDialog(NewRecordLayer::create());
    } else if (game->selfSwitch == 1) {
        route_ = Route::Dialog;
        scenes->addDialog(DeadLayer::create());
    } else {
        route_ = Route::Gift;
        scenes->addDialog(GiftLayer::createLayer(Gift::kRevive));
    }
}

void RunDeath::revive() {
    GameLayer& r = run_;
    SceneManager::getInstance()->removeLayerByName(LayerName::kReviveOffer);
    route_ = Route::None;
    r.gamePause(false);
    r.useWudifengche();   // the obstacle that killed the cat is still there: the windmill smashes it
    r.refush();
}

bool RunDeath::resultShown() const { return run_.over || onRootScene(LayerName::kResult); }

bool RunDeath::waitingOnAd2() const {
    return route_ == Route::Dialog && !resultShown() && onRootScene(LayerName::kTip);
}

// The host's revive answers ad panel 2 (or a revive offer); one per death, and none
// once the run has ended in the result dialog.
bool RunDeath::waitsOnRevive() const { return (route_ == Route::Dialog || route_ == Route::Offer) && !resultShown(); }

bool RunDeath::waitsOnGiftRevive() const { return isDead() && !resultShown(); }

bool RunDeath::waitsOnCloseAd2() const { return waitingOnAd2(); }

void RunDeath::reviveFromAd() {
    if (!isDead() || resultShown()) return;
    const eng::RefPtr<GameLayer> keep(&run_);
    SceneManager* scenes = SceneManager::getInstance();
    scenes->removeLayerByName(LayerName::kDead);
    scenes->removeLayerByName(LayerName::kTip);
    run_.playerResurrection();
}

void RunDeath::reviveFromGift() {
    if (!isDead() || resultShown()) return;
    const eng::RefPtr<GameLayer> keep(&run_);
    SceneManager::getInstance()->removeLayerByName(LayerName::kDead);
    run_.playerResurrection();
}

void RunDeath::showResult() {
    if (!waitingOnAd2()) return;
    ENG_LOGD(kTag, "gameover false");
    const eng::RefPtr<GameLayer> keep(&run_);
    const int form = GameManager::getInstance()->newRecordFlag ? 2 : 1;
    SceneManager::getInstance()->addLayer(NewRecordLayer2::createLayer(form));
}
