#include "game/actors/PropNode.h"

#include <cstdio>

#include "engine/actions/Action.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/LoadingBar.h"
#include "game/actors/SpriteManager.h"
#include "game/app/UIUtils.h"
#include "game/rules/RunRules.h"
#include "game/run/GameLayer.h"

namespace {
constexpr const char* kLayout = "PropNode.csb";
constexpr float kShownX = 135, kHiddenX = -120, kSlideSeconds = 0.2f;
}  // namespace

PropNode* PropNode::create() { return eng::initAndAutorelease(new PropNode()); }

PropNode* PropNode::createNode() {
    PropNode* slot = create();
    if (slot) slot->setPosition(-200, rowY(0));
    return slot;
}

bool PropNode::init() {
    if (!eng::Node::init()) return false;
    initData();
    initUI();
    return true;
}

void PropNode::initData() {
    propId = 0;
    posIndex = -1;
}

void PropNode::initUI() {
    eng::Node* layout = eng::LayoutReader::load(kLayout);   // the reader logs a broken file
    if (!layout) return;
    addChild(layout);
    imgProp = UIUtils::seekWidget<eng::ImageView>(layout, "img_prop", kLayout, "Image");
    imgPropName = UIUtils::seekWidget<eng::ImageView>(layout, "img_prop_name", kLayout, "Image");
    loadingBarProp = UIUtils::seekWidget<eng::LoadingBar>(layout, "loadingBar_prop", kLayout, "LoadingBar");
}

void PropNode::initItemStatus(int id, int row) {
    stopAllActions();   // a leaving slide gives way to the new entry
    propId = id;
    posIndex = row;
    fullTimeSeconds = rules::kPropSeconds;
    remainingTime = fullTimeSeconds;
    char picture[32];
    std::snprintf(picture, sizeof picture, "img_prop_%d.png", id);
    if (imgPropName) imgPropName->loadTexture(picture);
    if (loadingBarProp) loadingBarProp->setPercent(100);
    // The last leave faded the slot out: a slot handed out again shows fully.
    setOpacity(255);
    setPosition(kHiddenX, rowY(row));
    runAction(eng::EaseBackOut::create(eng::MoveTo::create(kSlideSeconds, eng::Vec2(kShownX, rowY(row)))));
    setVisible(true);
    scheduleUpdate();
}

void PropNode::fullTime() {
    remainingTime = fullTimeSeconds;
    if (loadingBarProp) loadingBarProp->setPercent(100);
}

void PropNode::update(float dt) {
    if (rules::propTimeRunsOut(&remainingTime, dt)) {
        if (loadingBarProp) loadingBarProp->setPercent(0);
        removeProp();
        return;
    }
    if (loadingBarProp) loadingBarProp->setPercent(remainingTime / fullTimeSeconds * 100);
}

void PropNode::removeProp() {
    if (propId == 0) return;   // free already
    const int oldId = propId, oldRow = posIndex;
    propId = 0;   // free from now on: the run may hand it out again at once
    posIndex = -1;
    // The run that the registry serves is the one this slot belongs to; a slot of a run
    // that is being replaced must not close gaps in the new one.
    GameLayer* layer = SpriteManager::getInstance()->getGameLayer();
    for (eng::Node* n = getParent(); n && layer; n = n->getParent()) {
        if (auto* owner = dynamic_cast<GameLayer*>(n)) {
            if (owner != layer) layer = nullptr;
            break;
        }
    }
    if (layer) {
        const eng::RefPtr<GameLayer> keep(layer);
        layer->refushPropNode(oldRow);
        layer->cancleProp(oldId);
    }
    unscheduleUpdate();
    stopAllActions();
    runAction(eng::Sequence::create({
        eng::Spawn::create({
            eng::EaseBackIn::create(eng::MoveTo::create(kSlideSeconds, eng::Vec2(kHiddenX, rowY(oldRow)))),
            eng::FadeOut::create(kSlideSeconds),
        }),
        eng::Hide::create(),
    }));
}

void PropNode::moveUp(int newIndex) {
    stopAllActions();
    posIndex = newIndex;
    runAction(eng::MoveTo::create(kSlideSeconds, eng::Vec2(kShownX, rowY(newIndex))));
}
