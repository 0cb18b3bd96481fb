#include "game/actors/BaseSprite.h"

#include "game/app/UIUtils.h"

int BaseSprite::effectsShowing_ = 0;

BaseSprite::~BaseSprite() {
    if (showsEffect_) --effectsShowing_;
}

void BaseSprite::playDestroyEffect() {
    if (showsEffect_ || effectsShowing_ >= kMaxEffects) return;
    // The effect is a child: it goes when the object does, 0.5 s later or with its chunk.
    UIUtils::playParticle(rules::destroyEffectOf(spriteType), eng::Vec2(0, 0), this);
    showsEffect_ = true;
    ++effectsShowing_;
}

void BaseSprite::initSprite(int type) { spriteType = type; }

float BaseSprite::chunkY() const {
    // The registry drops a chunk's objects when the chunk goes, so a listed object
    // always has its chunk; one that has none is measured from 0 rather than read
    // through a missing parent.
    const eng::Node* chunk = getParent();
    return chunk ? chunk->getPositionY() : 0.0f;
}

rules::Rect BaseSprite::getColliosRect() { return rules::layerRectOf(rect, chunkY()); }

void BaseSprite::setPos(eng::Vec2 p) {
    pos = p;
    setPosition(p);
}

void BaseSprite::placeWithBody(eng::Vec2 p, bool known) {
    BaseSprite::setPos(p);
    // A type without a body keeps the size it had (0 × 0 for a fresh object): its
    // rectangle is then the empty one at its centre.
    if (known) {
        if (std::optional<rules::Body> body = rules::bodyOf(spriteType)) size = *body;
    }
    rect = rules::localRectOf(p.x, p.y, size);
}

float BaseSprite::getPosTopY() { return rules::topOf(pos.y, chunkY(), size.height); }

float BaseSprite::getPosBottomY() { return rules::bottomOf(pos.y, chunkY(), size.height); }

void BaseSprite::destroySprite() {}
