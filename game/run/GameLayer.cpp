#include "game/run/GameLayer.h"

#include "game/app/SceneManager.h"
#include "game/menus/MainLayer.h"

GameLayer* GameLayer::createLayer() { return makeNamed(new GameLayer(), "GameLayer"); }

void GameLayer::gamePause(bool pause) { paused = pause; }

void GameLayer::gameOver(bool) {
    over = true;
    SceneManager::getInstance()->addLayer(MainLayer::createLayer());
}
