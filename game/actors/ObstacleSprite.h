// The obstacles of the track, types 7 to 12: blocks 120, 180 and 270 wide.
#pragma once

#include "game/actors/BaseSprite.h"

class ObstacleSprite : public BaseSprite {
public:
    static ObstacleSprite* createSprite(int type);   // autoreleased; the registry and the chunk take it

    void initSprite(int type) override;   // coin value 2; the frame "zd%d.png" of type − 6
    void setPos(eng::Vec2 p) override;    // the body of types 7 … 12
    // The picture goes at once; "rParticle_12.plist" plays for 0.5 s, then the block
    // leaves its chunk.
    void destroySprite() override;
    void initData();

protected:
    ObstacleSprite() = default;
};
