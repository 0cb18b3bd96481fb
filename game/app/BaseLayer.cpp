#include "game/app/BaseLayer.h"

#include "engine/actions/Action.h"
#include "engine/scene/Director.h"
#include "engine/ui/Panel.h"
#include "game/app/UIUtils.h"
#include "game/names/LayerNames.h"

BaseLayer* BaseLayer::createLayer() { return makeNamed(new BaseLayer(), LayerName::kBase); }

eng::Scene* BaseLayer::createScene() { return UIUtils::createScene(eng::Layer::create()); }

bool BaseLayer::init() {
    if (!eng::Layer::init()) return false;
    visibleSize = eng::Director::getInstance().getVisibleSize();
    // Data first, so that initUI can fill its labels from the fields initData set.
    initData();
    initUI();

    eng::TouchListener* listener = eng::TouchListener::create();
    listener->setSwallowTouches(false);
    listener->onTouchBegan = [this](eng::Touch* t) { return onTouchBegan(t); };
    listener->onTouchMoved = [this](eng::Touch* t) { onTouchMoved(t); };
    listener->onTouchEnded = [this](eng::Touch* t) { onTouchEnded(t); };
    listener->onTouchCancelled = [this](eng::Touch* t) { onTouchCancelled(t); };
    eng::Director::getInstance().getEventDispatcher().addListener(listener, this);
    return true;
}

bool BaseLayer::onTouchBegan(eng::Touch*) { return true; }
void BaseLayer::onTouchMoved(eng::Touch*) {}
void BaseLayer::onTouchEnded(eng::Touch*) {}

void BaseLayer::initUI() {}
void BaseLayer::initData() {}
void BaseLayer::refush() {}

void BaseLayer::showBlackLayer() {
    // The shield covers 480 x 800 from the bottom-left corner, not the whole screen:
    // touches outside it still reach the layer's own widgets.
    eng::Panel* shield = eng::Panel::create();
    shield->setContentSize(eng::Size(480, 800));
    shield->setPosition(0, 0);
    shield->setTouchEnabled(true);

    eng::LayerColor* black = eng::LayerColor::create(eng::Color4B{0, 0, 0, 255});
    shield->addChild(black);
    addChild(shield);

    black->runAction(eng::Sequence::create({
        eng::FadeOut::create(0.5f),
        eng::CallFunc::create([shield] { shield->removeFromParent(); }),
    }));
}
