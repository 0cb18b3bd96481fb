#include "game/rules/SpriteTypes.h"

#include <cstdio>

namespace rules {

Contact contactOf(int type) {
    switch (type) {
        case 1: return Contact::Banana;
        case 2: return Contact::Pear;
        case 3: return Contact::Windmill;
        case 4: case 5: case 6: return Contact::Coin;
        default: return Contact::Harmful;
    }
}

const char* typeName(int type) {
    if (!isKnownType(type)) return "unknown";
    switch (contactOf(type)) {
        case Contact::Banana: return "banana";
        case Contact::Pear: return "pear";
        case Contact::Windmill: return "windmill";
        case Contact::Coin: return "coin";
        case Contact::Harmful: return type == 0 ? "harm" : "block";
    }
    return "unknown";
}

std::optional<Body> bodyOf(int type) {
    static constexpr Body kBodies[13] = {
        {75, 75},    // 0 harmful item
        {64, 64},    // 1 banana
        {91, 78},    // 2 pear
        {105, 105},  // 3 windmill
        {59, 84},    // 4 fruit
        {79, 78},    // 5 fruit
        {73, 97},    // 6 fruit
        {120, 58},   // 7 narrow block
        {120, 58},   // 8
        {180, 74},   // 9 middle block
        {180, 74},   // 10
        {270, 81},   // 11 wide block
        {270, 81},   // 12
    };
    if (!isKnownType(type)) return std::nullopt;
    return kBodies[type];
}

Look lookOf(int type) {
    Look look;
    if (!isKnownType(type)) return look;
    char name[32];
    if (isObstacleType(type)) {
        std::snprintf(name, sizeof name, "zd%d.png", type - 6);
        look.frame = name;
    } else if (type == 3) {
        look.armature = "dj3";
    } else {
        std::snprintf(name, sizeof name, type == 1 || type == 2 ? "dj%da.png" : "dj%d.png", type);
        look.frame = name;
    }
    return look;
}

std::string destroyEffectOf(int type) {
    if (isObstacleType(type)) return "rParticle_12.plist";
    if (type == 3) return "";
    if (type == 0) return "rParticle_11.plist";
    return "rParticle_2.plist";
}

Rect localRectOf(float px, float py, Body body) {
    const float x = static_cast<float>(static_cast<double>(px) - static_cast<double>(body.width) * 0.5);
    const float y = static_cast<float>(static_cast<double>(py) - static_cast<double>(body.height) * 0.5);
    return Rect{x, y, body.width, body.height};
}

float topOf(float posY, float chunkY, float height) {
    const float centre = posY + chunkY;
    return static_cast<float>(static_cast<double>(centre) + static_cast<double>(height) * 0.5);
}

float bottomOf(float posY, float chunkY, float height) {
    const float centre = posY + chunkY;
    return static_cast<float>(static_cast<double>(centre) - static_cast<double>(height) * 0.5);
}

}  // namespace rules
