/*
 * Inverts affine transforms through the determinant, whose magnitude alone decides whether an
 * inverse is computed.
 */
#include "engine/base/Geometry.h"

#include <cmath>

namespace eng {

bool Transform::isInvertible() const {
    return std::fabs(a * d - b * c) >= 1e-12f;
}

Transform Transform::inverse() const {
    if (!isInvertible()) return identity();  // a collapsed transform (scale 0) has no inverse
    const float inv = 1.0f / (a * d - b * c);
    Transform r;
    r.a = d * inv;
    r.b = -b * inv;
    r.c = -c * inv;
    r.d = a * inv;
    // Scale 2 with tx 6 gives (0 - 2 * 6) / 4 = -3.
    r.tx = (c * ty - d * tx) * inv;
    r.ty = (b * tx - a * ty) * inv;
    return r;
}

}  // namespace eng
