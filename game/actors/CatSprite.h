// The player's ninja cat. It clings to one of the two walls at height 300 and, on a
// tap, leaps to the other one at 800 units per second (0.55 s from wall to wall); a
// leap may turn back in mid-air once the jump lock is over (rules::JumpLock, counted
// in the frames the cat moves). It shows the
// "renzhe" armature (0 running, 1 in flight, 2 dying, 3 windmill), carries the three
// protections the collision registry reads (helmet, windmill, invincible), wears the
// helmet's look while it has one, and blinks through 3 s of invincibility after the
// windmill.
//
// The run's layer moves it: it calls update(dt) once per frame while the run is
// neither paused nor over (the cat schedules nothing of its own), forwards taps to
// jump(), and calls the prop, pause and death operations.
#pragma once

#include "engine/scene/Node.h"
#include "game/rules/CatModel.h"
#include "game/rules/Rect.h"

namespace eng {
class Armature;
}

class CatSprite : public eng::Node {
public:
    static CatSprite* createCatSprite();   // autoreleased; the registry remembers it, the run adds it

    void initCatSprite();   // the armature (running, mirrored to the left wall), bones, scale 0.9
    void initData();        // can jump; no helmet, windmill, invincibility or flight

    void update(float dt) override;   // the sideways move of one frame (not scheduled); counts the lock
    void jump();                      // a leap to the other wall, unless the lock runs
    rules::Rect getCollsionRect();    // in the run's layer

    void useFengChe();      // windmill on: its animation; the cat leaps by itself
    void cancleFengChe();   // windmill off, then 3 s of blinking invincibility
    void useTouKui();       // helmet on
    void cancleTouKui();    // helmet off
    void death();           // the dying animation and "die.wav"
    void pauseAction(bool pause);   // freezes or resumes the armature and the cat's actions

    virtual bool getIsUseToukui() const { return IsUseToukui; }
    virtual void setIsUseToukui(bool on) { IsUseToukui = on; }
    virtual bool getIsUseFengChe() const { return IsUseFengChe; }
    virtual void setIsUseFengChe(bool on) { IsUseFengChe = on; }
    virtual bool getIsWuDi() const { return IsWuDi; }
    virtual void setIsWuDi(bool on) { IsWuDi = on; }

    int getDirection() const { return direction; }
    bool isJumping() const { return jumping; }
    bool getCanJump() const { return canJump; }
    // The jump lock (its frames still to run) and the seconds of invincibility after
    // the windmill still to run (0 when the cat is not invincible).
    const rules::JumpLock& getJumpLock() const { return lock; }
    float getInvincibleLeft() const;
    eng::Armature* getArmature() const { return armature; }

    const char* getKind() const override { return "Cat"; }

    static constexpr int kAnimRun = 0, kAnimFlight = 1, kAnimDeath = 2, kAnimWindmill = 3;

protected:
    CatSprite() = default;

private:
    void showHelmet(bool on);

    bool IsUseToukui = false;
    bool IsUseFengChe = false;
    bool IsWuDi = false;
    bool canJump = true;              // lock.isFree(), as of the last leap or move
    bool jumping = false;
    int direction = -1;               // -1: towards or on the left wall; 1: the right one
    eng::Armature* armature = nullptr;   // child
    rules::JumpLock lock;
};
