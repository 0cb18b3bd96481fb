// The fruit-kind objects of the track, types 0 to 6: the harmful item (0), the
// pick-ups (1 banana, 2 pear, 3 windmill) and the fruit worth coins (4 to 6). What a
// contact does is the registry's; this class shows the object and its end.
#pragma once

#include "game/actors/BaseSprite.h"

class FruitSprite : public BaseSprite {
public:
    static FruitSprite* createSprite(int type);   // autoreleased; the registry and the chunk take it

    void initSprite(int type) override;   // coin value 2; the frame "dj%d.png"/"dj%da.png" or the "dj3" armature
    void setPos(eng::Vec2 p) override;    // the body of types 0 … 6
    // The picture goes at once; the effect plays for 0.5 s where the object was (the
    // windmill pick-up's armature bursts), then the object leaves its chunk.
    void destroySprite() override;
    void initData();

protected:
    FruitSprite() = default;
};
