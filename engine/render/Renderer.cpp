/*
 * Builds quads and solid rectangles out of two indexed triangles for the backend's drawTriangles.
 */
#include "engine/render/Renderer.h"

namespace eng {

void Renderer::drawQuad(Texture* texture, const Vertex corners[4], BlendMode blend) {
    // Two triangles sharing the bottom-left to top-right diagonal.
    static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
    drawTriangles(texture, corners, 4, kIndices, 6, blend);
}

void Renderer::fillRect(const Transform& world, Rect rect, Color4B color) {
    // Each corner is transformed by itself, so rotation works; their order must fit drawQuad's
    // indices. v is 1 along the bottom edge.
    const Vertex corners[4] = {
        {world.apply({rect.getMinX(), rect.getMinY()}), {0, 1}, color},
        {world.apply({rect.getMaxX(), rect.getMinY()}), {1, 1}, color},
        {world.apply({rect.getMaxX(), rect.getMaxY()}), {1, 0}, color},
        {world.apply({rect.getMinX(), rect.getMaxY()}), {0, 0}, color},
    };
    drawQuad(nullptr, corners, BlendMode::Normal);
}

}  // namespace eng
