// A rectangle of the run by its lower-left corner and its size, and the collision
// test. Rectangles that only touch along an edge or at a corner intersect.
#pragma once

namespace rules {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    float maxX() const { return x + width; }    // summed in float
    float maxY() const { return y + height; }

    // Two rectangles intersect unless one lies wholly to the left of, right of, above
    // or below the other.
    bool intersects(const Rect& o) const {
        return !(maxX() < o.x || o.maxX() < x || maxY() < o.y || o.maxY() < y);
    }
    bool operator==(const Rect&) const = default;
};

}  // namespace rules
