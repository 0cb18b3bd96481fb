// The draws of one frame as data (texture, blending, vertices and indices as the
// renderer was given them), so that two frames can be compared draw by draw: the
// software renderer keeps the picture of a stretch of draws that stays the same from
// frame to frame (the frozen run under a dialog) and puts it back instead of drawing
// them again. Two draws are the same when every byte of them is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/render/Renderer.h"

namespace eng {

class DrawLog {
public:
    void clear();
    // `texture`: a number that names the texture and its pixels (0: none); indices
    // nullptr: every three vertices make a triangle, `indexCount` of them.
    void add(std::uint64_t texture, BlendMode blend, const Vertex* vertices, int vertexCount, const int* indices,
             int indexCount);
    std::size_t size() const { return entries_.size(); }
    bool same(std::size_t i, const DrawLog& other, std::size_t j) const;   // draw i here, draw j there
    std::size_t commonPrefix(const DrawLog& other) const;                  // draws the same from the first on
    void assignPrefix(const DrawLog& from, std::size_t count);             // the first `count` draws of `from`
    // The area the first `count` draws cover, as the sum of their bounding boxes (design units).
    double area(std::size_t count) const;

    std::uint64_t texture(std::size_t i) const { return entries_[i].texture; }
    BlendMode blend(std::size_t i) const { return entries_[i].blend; }
    const Vertex* vertices(std::size_t i) const;
    int vertexCount(std::size_t i) const { return entries_[i].vertexCount; }
    const int* indices(std::size_t i) const;   // nullptr: not indexed
    int indexCount(std::size_t i) const { return entries_[i].indexCount; }

private:
    struct Entry {
        std::uint64_t texture;
        BlendMode blend;
        int vertexCount, indexCount;
        bool indexed;
        std::size_t at, bytes;   // where its vertices (then its indices) are in bytes_
        double area;
    };
    std::vector<Entry> entries_;
    std::vector<unsigned char> bytes_;
};

}  // namespace eng
