// The base of every object a level chunk places on the track (fruit, pick-ups, the
// harmful item, obstacles). It knows its sprite type, its body, its collision
// rectangle and its coin value, and reports its vertical extent in the run's layer.
//
// A track object lives as a child of its chunk (MapSprite) and never moves after it
// is placed: its height on screen is its position plus the chunk's y, which the
// chunk's scrolling changes without any call on the object. The collision registry
// (SpriteManager) works on this class alone.
#pragma once

#include "engine/scene/Node.h"
#include "game/rules/Rect.h"
#include "game/rules/SpriteTypes.h"

namespace eng {
class Armature;
class Sprite;
}  // namespace eng

class BaseSprite : public eng::Node {
public:
    virtual void initSprite(int type);            // stores the type
    virtual rules::Rect getColliosRect();         // the collision rectangle in the run's layer
    virtual void setPos(eng::Vec2 p);             // places it in its chunk
    virtual float getPosTopY();                   // top edge in the run's layer
    virtual float getPosBottomY();                // bottom edge in the run's layer
    virtual void destroySprite();                 // hit or collected: nothing here
    virtual int getSpriteType() { return spriteType; }
    virtual int getCoinNum() const { return coinNum; }
    virtual void setCoinNum(int n) { coinNum = n; }

    // For dumps and tests.
    eng::Vec2 getPos() const { return pos; }
    const rules::Rect& getLocalRect() const { return rect; }
    rules::Body getBodySize() const { return size; }
    bool isDestroyed() const { return destroyed; }    // destroySprite has run
    eng::Sprite* getImage() const { return image; }
    eng::Armature* getArmature() const { return armature; }
    // The placement's id in its level file (carried for dumps, not used by the game).
    int getPlacementId() const { return placementId; }
    void setPlacementId(int id) { placementId = id; }

    const char* getKind() const override { return "TrackObject"; }

    // How many objects show their destroy effect now. At most kMaxEffects do at once:
    // objects stacked in one spot (a level may place hundreds there) are all hit in one
    // frame, and their bursts, one on another, would draw thousands of particles for
    // half a second where a few show the same.
    static constexpr int kMaxEffects = 12;
    static int effectsShowing() { return effectsShowing_; }

protected:
    BaseSprite() = default;
    ~BaseSprite() override;
    // The particle effect of this object's type on it (rules::destroyEffectOf), unless
    // kMaxEffects are showing: the object then goes without one.
    void playDestroyEffect();
    // Sets the body from the type (when `known`) and the rectangle centred on p.
    void placeWithBody(eng::Vec2 p, bool known);
    // The chunk's y: what a placed object's heights are measured from.
    float chunkY() const;

    eng::Vec2 pos;                        // last setPos, chunk-local: the object's centre
    rules::Rect rect;                     // collision rectangle, chunk-local
    rules::Body size;                     // the body for rect and the edges
    int spriteType = 0;
    eng::Sprite* image = nullptr;         // the static picture (a child), or none
    eng::Armature* armature = nullptr;    // the animated picture (a child), or none
    int coinNum = 0;
    bool destroyed = false;
    int placementId = 0;

private:
    bool showsEffect_ = false;            // counted in effectsShowing_ until it goes
    static int effectsShowing_;
};
