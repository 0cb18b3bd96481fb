#include "game/run/PropColumn.h"

#include "engine/armature/Armature.h"
#include "engine/base/Log.h"
#include "game/actors/CatSprite.h"
#include "game/actors/PropNode.h"
#include "game/rules/RunRules.h"
#include "game/run/GameLayer.h"
#include "game/state/DataManager.h"

namespace {

constexpr const char* kTag = "run";
constexpr int kSlotCount = 3;
// Effect animation numbers: "armatureNode_1" shows the banana's, "armatureNode_2" the pear's.
constexpr int kAnimCoins = 0, kAnimFrost = 1;

// The effect animation of a prop: stopped (the start's pending banner too), then its
// animation looping, shown.
void playEffect(eng::Armature* effect, int animation) {
    if (!effect) return;
    effect->stopAllActions();
    effect->play(animation, true);
    effect->setVisible(true);
}

}  // namespace

void PropColumn::createSlots() {
    GameLayer& r = run_;
    r.propSlots.clear();
    for (int i = 0; i < kSlotCount; ++i) {
        PropNode* slot = PropNode::createNode();
        if (!slot) continue;
        if (r.gamePanel) r.gamePanel->addChild(slot);
        r.propSlots.emplace_back(slot);
    }
}

bool PropColumn::isRunning(int id) const {
    const GameLayer& r = run_;
    switch (id) {
        case rules::kPropBanana: return r.prop1Active;
        case rules::kPropPear: return r.prop2Active;
        case rules::kPropHelmet: return r.prop3Active;
        case rules::kPropWindmill: return r.prop4Active;
        default: return false;
    }
}

bool PropColumn::anyRunning() const {
    const GameLayer& r = run_;
    return r.prop1Active || r.prop2Active || r.prop3Active || r.prop4Active;
}

PropNode* PropColumn::slotShowing(int id) const {
    for (const eng::RefPtr<PropNode>& slot : run_.propSlots) {
        if (slot->getPropId() == id) return slot.get();
    }
    return nullptr;
}

void PropColumn::takeSlot(int id) {
    GameLayer& r = run_;
    // Props 2 and 4 never run together, so one of the three is always free here.
    for (const eng::RefPtr<PropNode>& slot : r.propSlots) {
        if (slot->getPropId() != 0) continue;
        slot->initItemStatus(id, r.nextSlotIndex);
        ++r.nextSlotIndex;
        return;
    }
    ENG_LOGW(kTag, "prop %d: no free slot (%zu slots)", id, r.propSlots.size());
}

void PropColumn::start(int id) {
    GameLayer& r = run_;
    if (isRunning(id)) {
        if (PropNode* slot = slotShowing(id)) slot->fullTime();
        return;
    }
    switch (id) {
        case rules::kPropBanana:
            r.coinFactor = 2;
            r.prop1Active = true;
            takeSlot(id);
            playEffect(r.effect1, kAnimCoins);
            break;
        case rules::kPropPear:
            r.prop2Active = true;
            if (r.prop4Active) {
                if (PropNode* slot = slotShowing(rules::kPropWindmill)) slot->removeProp();
            }
            r.speed = rules::speedFor(r.speedFactor, true, false, r.baseSpeed, r.dashSpeed);
            takeSlot(id);
            playEffect(r.effect2, kAnimFrost);
            break;
        case rules::kPropHelmet:
            r.prop3Active = true;
            takeSlot(id);
            if (r.cat) r.cat->useTouKui();
            break;
        case rules::kPropWindmill:
            r.prop4Active = true;
            if (r.prop2Active) {
                if (PropNode* slot = slotShowing(rules::kPropPear)) slot->removeProp();
            }
            r.speed = rules::speedFor(r.speedFactor, false, true, r.baseSpeed, r.dashSpeed);
            takeSlot(id);
            if (r.cat) r.cat->useFengChe();
            break;
        default: break;
    }
}

void PropColumn::cancel(int id) {
    GameLayer& r = run_;
    switch (id) {
        case rules::kPropBanana:
            r.coinFactor = 1;
            r.prop1Active = false;
            if (r.effect1) r.effect1->setVisible(false);
            break;
        case rules::kPropPear:
            r.speed = rules::speedFor(r.speedFactor, false, false, r.baseSpeed, r.dashSpeed);
            r.prop2Active = false;
            if (r.effect2) r.effect2->setVisible(false);
            break;
        case rules::kPropHelmet:
            r.prop3Active = false;
            if (r.cat) r.cat->cancleTouKui();
            break;
        case rules::kPropWindmill:
            r.speed = rules::speedFor(r.speedFactor, false, false, r.baseSpeed, r.dashSpeed);
            r.prop4Active = false;
            if (r.cat) r.cat->cancleFengChe();
            break;
        default: break;
    }
}

void PropColumn::closeGap(int row) {
    GameLayer& r = run_;
    int greatest = -1;
    for (const eng::RefPtr<PropNode>& slot : r.propSlots) {
        if (slot->getPosIndex() > row) slot->moveUp(slot->getPosIndex() - 1);
        if (slot->getPosIndex() > greatest) greatest = slot->getPosIndex();
    }
    r.nextSlotIndex = greatest + 1;   // 0 when none is busy: free slots have row -1
}

void PropColumn::breakHelmet() {
    if (PropNode* slot = slotShowing(rules::kPropHelmet)) slot->removeProp();
}

void PropColumn::addCoins(int n) {
    DataManager* data = DataManager::getInstance();
    data->setCoinNum(n * run_.coinFactor);
    run_.hud.showCoins(data->getCoinNum());
}
