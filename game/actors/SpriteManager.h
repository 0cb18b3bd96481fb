// The registry of a run's actors: it makes the cat and every track object, keeps the
// objects in two lists (pending: built, still far above the cat; active: inside the
// collision band around it) and once per frame tests the cat against the active ones
// and carries out what each contact means, calling back into the run's layer.
//
// The band, in the run's layer: an object joins the active list when its bottom edge
// is at most 500 (in list order: the walk stops at the first one still higher) and
// leaves it untested once its top edge is at most 250. The cat's rectangle spans 280
// to 400. The lists hold a share of each object; a chunk that leaves the stage takes
// its objects out of both lists (MapSprite::onExit), so a listed object always has
// its chunk.
//
// The run's layer is held as a plain pointer: the layer sets it at the start of its
// run and takes it back when it leaves the stage (or is destroyed), and every call
// through it checks it first.
#pragma once

#include <deque>
#include <vector>

#include "engine/base/Ref.h"

class BaseSprite;
class CatSprite;
class GameLayer;
namespace eng {
class Node;
}

class SpriteManager : public eng::Ref {
public:
    static SpriteManager* getInstance();

    void clearAllData();                  // empties both lists and forgets the cat; the layer stays
    void setGameLayer(GameLayer* layer);
    GameLayer* getGameLayer() const { return gameLayer; }
    // The layer leaves: the registry forgets it (and its cat) if it is the current one.
    void forgetGameLayer(GameLayer* layer);

    CatSprite* createCatSprite();                 // remembered for the collision test
    BaseSprite* createFruitSprite(int type);      // listed as pending
    BaseSprite* createObstacleSprite(int type);   // listed as pending
    void removeSpritesOf(const eng::Node* chunk); // a chunk goes: its objects leave both lists

    // One frame of collision handling (dt is not used). Contacts: types 1, 2, 3 start
    // props 1, 2, 4; 4 … 6 play "fruit.wav" and count coins and the combo; anything
    // else kills an unprotected cat (and ends the test at once), breaks the helmet, or
    // is smashed under the windmill or invincibility ("hit_shikuai.wav").
    void checkCollision(float dt);

    const std::deque<eng::RefPtr<BaseSprite>>& getPending() const { return pendingList; }
    const std::vector<eng::RefPtr<BaseSprite>>& getActive() const { return activeList; }
    CatSprite* getCat() const { return cat; }

    static void resetInstanceForTests();

private:
    SpriteManager() = default;
    void harmfulContact(bool* endTest);

    static SpriteManager* instance;
    GameLayer* gameLayer = nullptr;
    std::deque<eng::RefPtr<BaseSprite>> pendingList;
    std::vector<eng::RefPtr<BaseSprite>> activeList;
    CatSprite* cat = nullptr;
};
