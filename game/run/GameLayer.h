// The run. For now a stand-in so that the menus' flows work end to end: an empty
// full-screen layer named "GameLayer" with the run's pause and game-over operations.
// The run itself replaces this file pair.
#pragma once

#include "game/app/BaseLayer.h"

class GameLayer : public BaseLayer {
public:
    static GameLayer* createLayer();   // autoreleased, named "GameLayer"

    void gamePause(bool pause);        // pauses or resumes the run
    void gameOver(bool);               // ends the run; the main menu replaces it

protected:
    GameLayer() = default;

    bool paused = false;
    bool over = false;
};
