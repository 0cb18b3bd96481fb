#include "game/actors/SpriteManager.h"

#include "game/actors/BaseSprite.h"
#include "game/actors/CatSprite.h"
#include "game/actors/FruitSprite.h"
#include "game/actors/ObstacleSprite.h"
#include "game/rules/RunStep.h"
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
    rules::dropChunkObjects(pendingList, activeList,
                            [chunk](const eng::RefPtr<BaseSprite>& s) { return s->getParent() == chunk; });
}

void SpriteManager::checkCollision(float) {
    if (!gameLayer || !cat) return;
    // A contact may end the run and with it the layer: it stays alive for this call.
    const eng::RefPtr<GameLayer> layer(gameLayer);

    rules::admitPending(pendingList, activeList,
                        [](const eng::RefPtr<BaseSprite>& s) { return s->getPosBottomY(); });

    const rules::Rect catRect = cat->getCollsionRect();   // once for the whole test

    rules::walkBand(
        activeList, [](const eng::RefPtr<BaseSprite>& s) { return s->getPosTopY(); },
        [&](const eng::RefPtr<BaseSprite>& sprite) {
            if (!sprite->getColliosRect().intersects(catRect)) return rules::BandVisit::Keep;
            if (gameLayer != layer.get()) return rules::BandVisit::Stop;   // the run was left during this test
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
                    if (ended) return rules::BandVisit::Stop;
                    break;
                }
            }
            sprite->destroySprite();
            return rules::BandVisit::Remove;
        });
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
