// The sprite types 0 to 12 of the level files: what each one is, its body, its
// picture and the effect it leaves when it is hit or collected.
//
//   0       a harmful item (a skull bomb): kills like an obstacle
//   1, 2    pick-ups that start prop 1 (double coins) and prop 2 (half speed)
//   3       the windmill pick-up: starts prop 4
//   4 … 6   fruit worth 2 coins each
//   7 … 12  obstacles of three widths (120, 180, 270)
//
// Types below 7 are fruit-kind sprites, 7 and above obstacles. A type outside 0 … 12
// has no body and no picture; the level reader leaves such placements out.
#pragma once

#include <optional>
#include <string>

#include "game/rules/Rect.h"

namespace rules {

constexpr int kFirstType = 0, kLastType = 12;
constexpr int kCoinValue = 2;    // what every fruit-kind sprite is worth; counted for 4 … 6 only

// What a contact with the cat does.
enum class Contact {
    Harmful,     // 0 and 7 … 12 (and any type that is none of the others)
    Banana,      // 1: prop 1
    Pear,        // 2: prop 2
    Windmill,    // 3: prop 4
    Coin,        // 4 … 6
};

struct Body {
    float width = 0, height = 0;
};

inline bool isKnownType(int type) { return type >= kFirstType && type <= kLastType; }
inline bool isObstacleType(int type) { return type >= 7; }     // otherwise a fruit-kind sprite
Contact contactOf(int type);
inline bool isHarmful(int type) { return contactOf(type) == Contact::Harmful; }
// A short name for messages: "harm", "banana", "pear", "windmill", "coin", "block", "unknown".
const char* typeName(int type);

// The body of a known type; nothing for any other.
std::optional<Body> bodyOf(int type);

// How the object is drawn: a sheet frame ("dj4.png", "dj1a.png", "zd3.png") or, for the
// windmill pick-up, an armature ("dj3"); "" for an unknown type.
struct Look {
    std::string frame;        // a frame of the sprite-frame cache, or ""
    std::string armature;     // an armature name, or ""
};
Look lookOf(int type);
// The particle effect that plays where the object was hit ("rParticle_11.plist" for the
// harmful item, "rParticle_12.plist" for obstacles, "rParticle_2.plist" for the rest);
// "" for the windmill pick-up, which plays its armature's second animation instead.
std::string destroyEffectOf(int type);

// --- a placed object's geometry ---
// An object's collision rectangle in its chunk: centred on its position (px, py) and as
// large as its body. The half sizes are taken in double and the origin narrowed to float.
Rect localRectOf(float px, float py, Body body);
// The same rectangle in the run's layer, its chunk's bottom edge at chunkY: the chunk's
// y is added to the origin in float (the chunks' x is always 0).
inline Rect layerRectOf(const Rect& local, float chunkY) {
    return Rect{local.x, local.y + chunkY, local.width, local.height};
}
// The object's top and bottom edges in the layer: pos.y + chunk y in float, then ± half
// the height in double, narrowed to float.
float topOf(float posY, float chunkY, float height);
float bottomOf(float posY, float chunkY, float height);

}  // namespace rules
