#include "game/actors/CatSprite.h"

#include "engine/actions/Action.h"
#include "engine/armature/Armature.h"
#include "game/app/AssetPaths.h"
#include "game/app/UIUtils.h"
#include "game/rules/CatModel.h"
#include "game/state/SoundManager.h"

namespace {
constexpr int kBlinkTag = 102;
}  // namespace

CatSprite* CatSprite::createCatSprite() {
    auto* cat = new CatSprite();
    cat->init();
    cat->initCatSprite();
    cat->autorelease();
    return cat;
}

void CatSprite::initData() {
    canJump = true;
    lock = {};
    IsUseToukui = IsUseFengChe = IsWuDi = jumping = false;
}

void CatSprite::initCatSprite() {
    initData();
    armature = UIUtils::getArmature(AssetPaths::kCatArmature);   // a broken file: one line, an empty armature
    armature->play(kAnimRun, true);
    addChild(armature);
    armature->setBoneVisible("Layer7", false);
    armature->setBoneVisible("head", true);
    armature->setBoneVisible("Layer5", false);
    armature->setBoneVisible("Layer6", false);
    direction = -1;
    armature->setScaleX(static_cast<float>(direction));   // mirrored on the left wall
    setScale(rules::kCatScale);
}

void CatSprite::update(float dt) {
    float x = getPositionX();
    switch (rules::moveCat(&x, direction, dt)) {
        case rules::CatMove::Moving:
            setPositionX(x);
            break;
        case rules::CatMove::Landed:
            jumping = false;
            // With the windmill the cat leaves again at once: its direction is reversed
            // before it is placed on the wall, and it goes on the next frame.
            if (IsUseFengChe) {
                jump();
            } else {
                armature->play(kAnimRun, true);
            }
            setPositionX(x);
            break;
        case rules::CatMove::AtWall:
            if (IsUseFengChe) jump();
            break;
    }
    // The frame counts for the jump lock once the cat has moved in it (a leap the
    // windmill started just now included).
    lock.count();
    canJump = lock.isFree();
}

void CatSprite::jump() {
    if (!canJump) return;
    jumping = true;
    canJump = false;
    lock.start();
    direction = -direction;
    armature->setScaleX(static_cast<float>(direction));
    if (!IsUseFengChe) armature->play(kAnimFlight, true);
}

float CatSprite::getInvincibleLeft() const {
    if (!IsWuDi) return 0;
    const auto* blink = dynamic_cast<const eng::FiniteTimeAction*>(getActionByTag(kBlinkTag));
    if (!blink) return 0;
    const double left = static_cast<double>(rules::kInvincibleSeconds) - blink->getElapsed();
    return left > 0 ? static_cast<float>(left) : 0.0f;
}

rules::Rect CatSprite::getCollsionRect() {
    return rules::catRectOf(getPositionX(), getPositionY(), direction, jumping);
}

void CatSprite::useFengChe() {
    if (IsUseFengChe) return;
    IsUseFengChe = true;
    armature->play(kAnimWindmill, true);
}

void CatSprite::cancleFengChe() {
    IsUseFengChe = false;
    armature->play(jumping ? kAnimFlight : kAnimRun, true);
    // The windmill's spin leaves the bare head; a cat that still wears the helmet
    // keeps showing it.
    showHelmet(IsUseToukui);
    IsWuDi = true;
    // A blink still running from an earlier windmill gives way to this one, so that
    // the three seconds are counted from now.
    stopActionByTag(kBlinkTag);
    eng::Action* blink = runAction(eng::Sequence::create({
        eng::Blink::create(rules::kInvincibleSeconds, rules::kInvincibleBlinks),
        eng::CallFunc::create([this] { IsWuDi = false; }),
    }));
    blink->setTag(kBlinkTag);
}

void CatSprite::useTouKui() {
    if (IsUseToukui) return;
    IsUseToukui = true;
    showHelmet(true);
}

void CatSprite::cancleTouKui() {
    IsUseToukui = false;
    showHelmet(false);
}

void CatSprite::showHelmet(bool on) {
    armature->setBoneVisible("head", !on);
    armature->setBoneVisible("Layer5", on);
    armature->setBoneVisible("Layer7", on);
}

void CatSprite::death() {
    armature->resume();   // the run has just paused the whole cat
    SoundManager::getInstance()->playEffectMusic(soundFiles[6], false);   // "die.wav"
    armature->play(kAnimDeath, false);
}

void CatSprite::pauseAction(bool pause) {
    if (pause) {
        armature->pause();
        this->pause();
    } else {
        armature->resume();
        this->resume();
    }
}
