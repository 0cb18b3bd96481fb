// One level chunk of the track: a node 540 wide and 1920 high in its own coordinates
// (origin at its lower-left corner, y up) holding the two walls and every object of
// one level. The run keeps two chunks stacked, scrolls them down and replaces one by a
// freshly built chunk when it has left the screen.
//
// Children, in the order they are added (all at z 0): the wall strips, row by row
// from the lowest, left before right; then the objects in the level's order. Every
// object is also listed by the collision registry; when the chunk leaves the stage
// its objects leave the registry's lists with it, so no listed object is ever left
// without its chunk.
#pragma once

#include "engine/scene/Node.h"

class MapSprite : public eng::Node {
public:
    static MapSprite* createMapSprite(int mapId);   // autoreleased; the run adds and places it

    // Walls (rows -2 … 1 for level 1, which also fills the screen below the first
    // chunk, else rows 0 and 1) from "m1.png", then one object per placement of the
    // level, registered with the registry and placed at (x, 1920 − y).
    void initMapSprite(int mapId);
    int getMapId() const { return mapId; }

    void onExit() override;   // the registry forgets this chunk's objects
    const char* getKind() const override { return "Chunk"; }

protected:
    MapSprite() = default;

private:
    int mapId = 0;
};
