#include "game/actors/SpriteManager.h"

#include <algorithm>

#include "game/actors/BaseSprite.h"
#include "game/actors/CatSprite.h"
#include "game/actors/FruitSprite.h"
#include "game/actors/ObstacleSprite.h"
#include "game/rules/RunRules.h"
#include "game/run/GameLayer.h"
#include "game/state/SoundManager.h"

SpriteManager* SpriteManager::instance = nullptr;

SpriteManager* SpriteManager::getInstance() {
    if (!instance) instance = new SpriteManager();
    return instance;
}

void SpriteManager::resetInstanceForTests() {
    if (instance) instance->release();
    instance = nullptr;
}

void SpriteManager::clearAllData() {
    pendingList.clear();
    activeList.clear();
    cat = nullptr;
}

void SpriteManager::setGameLayer(GameLayer* layer) { gameLayer = layer; }

void SpriteManager::forgetGameLayer(GameLayer* layer) {
    if (!layer || gameLayer != layer) return;   // a newer run has taken over already
    gameLayer = nullptr;
    cat = nullptr;
}

CatSprite* SpriteManager::createCatSprite() {
    cat = CatSprite::createCatSprite();
    return cat;
}

BaseSprite* SpriteManager::createFruitSprite(int type) {
    BaseSprite* sprite = FruitSprite::createSprite(type);
    pendingList.emplace_back(sprite);
    return sprite;
}

BaseSprite* SpriteManager::createObstacleSprite(int type) {
    BaseSprite* sprite = ObstacleSprite::createSprite(type);
    pendingList.emplace_back(sprite);
    return sprite;
}

void SpriteManager::removeSpritesOf(const eng::Node* chunk) {
    auto ofChunk = [chunk](const eng::RefPtr<BaseSprite>& s) { return s->getParent() == chunk; };
    std::erase_if(pendingList, ofChunk);
    std::erase_if(activeList, ofChunk);
}

void SpriteManager::checkCollision(float) {
    if (!gameLayer || !cat) return;
    // A contact may end the run and with it the layer: it stays alive for this call.
    const eng::RefPtr<GameLayer> layer(gameLayer);

    // Admission, in list order: the walk stops at the first object still too high,
    // whatever lies behind it.
    while (!pendingList.empty()) {
        if (pendingList.front()->getPosBottomY() > rules::kAdmitBottom) break;
        activeList.push_back(std::move(pendingList.front()));
        pendingList.pop_front();
    }

    const rules::Rect catRect = cat->getCollsionRect();   // once for the whole test

    for (std::size_t i = 0; i < activeList.size();) {
        const eng::RefPtr<BaseSprite> sprite = activeList[i];
        if (sprite->getPosTopY() <= rules::kDropTop) {   // it has passed the cat
            activeList.erase(activeList.begin() + static_cast<long>(i));
            continue;
        }
        if (!sprite->getColliosRect().intersects(catRect)) {
            ++i;
            continue;
        }
        if (gameLayer != layer.get()) return;   // the run was left during this test
        switch (rules::contactOf(sprite->getSpriteType())) {
            case rules::Contact::Banana: layer->useFengkuanxiangjiao(); break;
            case rules::Contact::Pear: layer->useBingtangxueli(); break;
            case rules::Contact::Windmill: layer->useWudifengche(); break;
            case rules::Contact::Coin:
                SoundManager::getInstance()->playEffectMusic(soundFiles[2], false);   // "fruit.wav"
                layer->addCoin(sprite->getCoinNum());
                layer->addComboNum();
                break;
            case rules::Contact::Harmful: {
                bool ended = false;
                harmfulContact(&ended);
                // The cat died: the object stays where it is and in the list; nothing
                // after it is looked at in this frame.
                if (ended) return;
                break;
            }
        }
        sprite->destroySprite();
        // The callbacks above do not touch the lists, but the object is taken out by
        // identity in case they did.
        auto it = std::find(activeList.begin(), activeList.end(), sprite);
        if (it != activeList.end()) {
            i = static_cast<std::size_t>(it - activeList.begin());
            activeList.erase(it);
        }
    }
}

void SpriteManager::harmfulContact(bool* ended) {
    if (!cat->getIsWuDi() && !cat->getIsUseFengChe()) {
        if (!cat->getIsUseToukui()) {
            gameLayer->showResurrection();
            *ended = true;
            return;
        }
        gameLayer->resetComboNum();
        gameLayer->breakTouKui();   // the helmet is used up
    }
    SoundManager::getInstance()->playEffectMusic(soundFiles[5], false);   // "hit_shikuai.wav"
}
