#include "game/actors/MapSprite.h"

#include "engine/render/Sprite.h"
#include "game/actors/BaseSprite.h"
#include "game/actors/SpriteManager.h"
#include "game/rules/RunRules.h"
#include "game/state/DataManager.h"

MapSprite* MapSprite::createMapSprite(int mapId) {
    auto* chunk = new MapSprite();
    chunk->init();
    chunk->initMapSprite(mapId);
    chunk->autorelease();
    return chunk;
}

void MapSprite::initMapSprite(int id) {
    mapId = id;
    // The walls are laid 960 apart, anchored at the track's outer edges.
    const int firstRow = id == 1 ? -2 : 0;
    for (int row = firstRow; row <= 1; ++row) {
        const float y = static_cast<float>(row) * rules::kScreenHeight;
        eng::Sprite* left = eng::Sprite::create("m1.png");
        left->setAnchorPoint(eng::Vec2(0, 0));
        left->setPosition(0, y);
        addChild(left);
        eng::Sprite* right = eng::Sprite::create("m1.png");
        right->setAnchorPoint(eng::Vec2(1, 0));
        right->setPosition(rules::kTrackWidth, y);
        addChild(right);
    }

    // An invalid level number gives an empty record: walls and nothing else.
    SpriteManager* registry = SpriteManager::getInstance();
    for (const ObjectPosData& p : DataManager::getInstance()->getMapDataByMapId(id).placements) {
        BaseSprite* sprite = rules::isObstacleType(p.type) ? registry->createObstacleSprite(p.type)
                                                          : registry->createFruitSprite(p.type);
        sprite->setPlacementId(p.id);
        sprite->setPos(eng::Vec2(p.x, rules::kChunkHeight - p.y));
        addChild(sprite);
    }
}

void MapSprite::onExit() {
    SpriteManager::getInstance()->removeSpritesOf(this);
    eng::Node::onExit();
}
