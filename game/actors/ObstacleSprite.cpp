#include "game/actors/ObstacleSprite.h"

#include "engine/actions/Action.h"
#include "engine/render/Sprite.h"

namespace {
constexpr float kGoneAfterSeconds = 0.5f;
}

ObstacleSprite* ObstacleSprite::createSprite(int type) {
    auto* sprite = new ObstacleSprite();
    sprite->init();
    sprite->initSprite(type);
    sprite->autorelease();
    return sprite;
}

void ObstacleSprite::initData() {
    coinNum = rules::kCoinValue;
    image = nullptr;
    armature = nullptr;
}

void ObstacleSprite::initSprite(int type) {
    initData();
    spriteType = type;
    if (!rules::isObstacleType(type)) return;
    const rules::Look look = rules::lookOf(type);
    if (!look.frame.empty()) {
        image = eng::Sprite::createWithSpriteFrameName(look.frame);
        addChild(image);
    }
}

void ObstacleSprite::setPos(eng::Vec2 p) { placeWithBody(p, rules::isKnownType(spriteType) && rules::isObstacleType(spriteType)); }

void ObstacleSprite::destroySprite() {
    if (destroyed) return;
    destroyed = true;
    if (image) {
        image->removeFromParent();
        image = nullptr;
    }
    playDestroyEffect();
    runAction(eng::Sequence::create({eng::DelayTime::create(kGoneAfterSeconds), eng::RemoveSelf::create()}));
}
