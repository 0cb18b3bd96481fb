/*
 * Records draws into two flat arrays: a list of entries, and one byte buffer holding their
 * vertices and indices back to back. Adding appends to both, and an entry finds its data by
 * offset, not pointer, so the buffer may grow or be copied freely. Comparison walks two logs from
 * the start, entry fields first and then raw bytes.
 */
#include "engine/platform/sdl/DrawLog.h"

#include <algorithm>
#include <cstring>

namespace eng {

void DrawLog::clear() {
    entries_.clear();
    bytes_.clear();
}

void DrawLog::add(std::uint64_t texture, BlendMode blend, const Vertex* vertices, int vertexCount, const int* indices,
                  int indexCount) {
    // The offset is the buffer's size before it grows, so the order matters.
    Entry e{texture, blend, vertexCount, indexCount, indices != nullptr, bytes_.size(), 0, 0};
    const std::size_t vertexBytes = sizeof(Vertex) * std::size_t(vertexCount);
    const std::size_t indexBytes = indices ? sizeof(int) * std::size_t(indexCount) : 0;
    e.bytes = vertexBytes + indexBytes;
    bytes_.resize(bytes_.size() + e.bytes);
    std::memcpy(bytes_.data() + e.at, vertices, vertexBytes);
    if (indices) std::memcpy(bytes_.data() + e.at + vertexBytes, indices, indexBytes);
    // The bounding box starts from the first vertex, so a draw needs at least one.
    float minX = vertices[0].position.x, maxX = minX, minY = vertices[0].position.y, maxY = minY;
    for (int i = 1; i < vertexCount; ++i) {
        minX = std::min(minX, vertices[i].position.x);
        maxX = std::max(maxX, vertices[i].position.x);
        minY = std::min(minY, vertices[i].position.y);
        maxY = std::max(maxY, vertices[i].position.y);
    }
    e.area = double(maxX - minX) * double(maxY - minY);
    entries_.push_back(e);
}

bool DrawLog::same(std::size_t i, const DrawLog& other, std::size_t j) const {
    const Entry& a = entries_[i];
    const Entry& b = other.entries_[j];
    // The byte counts are compared before memcmp, which therefore stays within both draws.
    return a.texture == b.texture && a.blend == b.blend && a.vertexCount == b.vertexCount &&
           a.indexCount == b.indexCount && a.indexed == b.indexed && a.bytes == b.bytes &&
           std::memcmp(bytes_.data() + a.at, other.bytes_.data() + b.at, a.bytes) == 0;
}

std::size_t DrawLog::commonPrefix(const DrawLog& other) const {
    std::size_t n = 0;
    while (n < size() && n < other.size() && same(n, other, n)) ++n;
    return n;
}

void DrawLog::assignPrefix(const DrawLog& from, std::size_t count) {
    count = std::min(count, from.size());
    entries_.assign(from.entries_.begin(), from.entries_.begin() + std::ptrdiff_t(count));
    // Offsets count from the buffer's start, so a copied prefix needs no adjusting: draws of 80
    // and 92 bytes end at 80 + 92 = 172.
    const std::size_t end = count ? entries_.back().at + entries_.back().bytes : 0;
    bytes_.assign(from.bytes_.begin(), from.bytes_.begin() + std::ptrdiff_t(end));
}

double DrawLog::area(std::size_t count) const {
    double sum = 0;
    for (std::size_t i = 0; i < count && i < entries_.size(); ++i) sum += entries_[i].area;
    return sum;
}

// The pointer goes into the buffer and holds only until the log is next changed.
const Vertex* DrawLog::vertices(std::size_t i) const {
    return reinterpret_cast<const Vertex*>(bytes_.data() + entries_[i].at);
}

const int* DrawLog::indices(std::size_t i) const {
    const Entry& e = entries_[i];
    if (!e.indexed) return nullptr;
    return reinterpret_cast<const int*>(bytes_.data() + e.at + sizeof(Vertex) * std::size_t(e.vertexCount));
}

}  // namespace eng
