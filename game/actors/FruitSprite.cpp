#include "game/actors/FruitSprite.h"

#include "engine/actions/Action.h"
#include "engine/armature/Armature.h"
#include "engine/render/Sprite.h"
#include "game/app/UIUtils.h"

namespace {
constexpr float kGoneAfterSeconds = 0.5f;   // the effect's time on the track
}

FruitSprite* FruitSprite::createSprite(int type) {
    auto* sprite = new FruitSprite();
    sprite->init();
    sprite->initSprite(type);
    sprite->autorelease();
    return sprite;
}

void FruitSprite::initData() {
    coinNum = rules::kCoinValue;
    image = nullptr;
    armature = nullptr;
}

void FruitSprite::initSprite(int type) {
    initData();
    spriteType = type;
    if (rules::isObstacleType(type)) return;
    const rules::Look look = rules::lookOf(type);
    if (!look.armature.empty()) {
        armature = UIUtils::getArmature(look.armature);
        armature->play(0, true);
        addChild(armature);
    } else if (!look.frame.empty()) {
        // A frame missing from the sheets is told once by the cache; the object then
        // has no picture but still its body.
        image = eng::Sprite::createWithSpriteFrameName(look.frame);
        addChild(image);
    }
}

void FruitSprite::setPos(eng::Vec2 p) { placeWithBody(p, rules::isKnownType(spriteType) && !rules::isObstacleType(spriteType)); }

void FruitSprite::destroySprite() {
    if (destroyed) return;
    destroyed = true;
    if (image) {
        image->removeFromParent();
        image = nullptr;
    }
    if (spriteType == 3) {
        if (!armature) {
            armature = UIUtils::getArmature(rules::lookOf(3).armature);
            addChild(armature);
        }
        armature->play(1, true);
    } else {
        playDestroyEffect();
    }
    runAction(eng::Sequence::create({eng::DelayTime::create(kGoneAfterSeconds), eng::RemoveSelf::create()}));
}
