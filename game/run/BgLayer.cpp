#include "game/run/BgLayer.h"

#include "engine/render/Sprite.h"
#include "game/rules/RunRules.h"

BgLayer* BgLayer::createBgLayer() {
    auto* bg = new BgLayer();
    bg->init();
    bg->initBgLayer();
    bg->autorelease();
    return bg;
}

void BgLayer::initBgLayer() {
    speed = rules::kBackgroundSpeed;
    for (int k = 0; k < 2; ++k) {
        const float y = static_cast<float>(k) * rules::kScreenHeight - 200;
        front[k] = eng::Sprite::create("m1_bk2.png");
        front[k]->setAnchorPoint(eng::Vec2(0, 0));
        front[k]->setPosition(0, y);
        addChild(front[k], 2);
        back[k] = eng::Sprite::create("m1_bk.png");
        back[k]->setAnchorPoint(eng::Vec2(0, 0));
        back[k]->setPosition(0, y);
        addChild(back[k], 1);
    }
}

void BgLayer::update(float dt) {
    for (int k = 0; k < 2; ++k) {
        float f = front[k]->getPositionY() - speed * dt;
        // The back layer's step is taken in double and narrowed.
        float b = static_cast<float>(static_cast<double>(back[k]->getPositionY()) -
                                     static_cast<double>(speed) * 0.5 * static_cast<double>(dt));
        if (f + rules::kScreenHeight <= 0) f += 2 * rules::kScreenHeight;
        if (b + rules::kScreenHeight <= 0) b += 2 * rules::kScreenHeight;
        front[k]->setPositionY(f);
        back[k]->setPositionY(b);
    }
}
