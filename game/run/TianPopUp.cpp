#include "game/run/TianPopUp.h"

#include <cstdlib>

#include "game/run/GameLayer.h"
#include "game/state/GameManager.h"

namespace TianPopUp {

bool drawForRun() {
    GameManager* game = GameManager::getInstance();
    // The draw is made only with the host switch at 0; the day's count only on an even draw.
    return game->hostSwitch == 0 && lrand48() % 10 > 4 && game->takeTianPopUp();
}

bool mayOpen(const GameLayer& run) { return !run.isDead() && !run.isOver(); }

}  // namespace TianPopUp
