/*
 * Maps asset names to shared textures. A request tries the asked name first, then the resolved
 * full path, so two names of one file end at the same texture. Names that yield nothing are
 * remembered and refused early until the cache is cleared. Prefetching only hands paths to the
 * renderer and queues names; adoptOne later turns them into textures through the same addImage
 * that direct requests use. The containers have no lock here, so calls must not overlap between
 * threads.
 */
#include "engine/render/TextureCache.h"

#include <algorithm>
#include <cstdint>
#include <fstream>

#include "engine/base/Log.h"
#include "engine/files/FileUtils.h"
#include "engine/render/SpriteFrame.h"

namespace eng {

TextureCache& TextureCache::getInstance() {
    static TextureCache cache;
    return cache;
}

void TextureCache::setRenderer(Renderer* renderer) {
    if (renderer == renderer_) return;
    // Entries made by the old renderer must not be handed out under the new one; failed names get
    // another try too.
    clear();
    renderer_ = renderer;
}

void TextureCache::clear() {
    prefetched_.clear();
    byName_.clear();
    byPath_.clear();
    failed_.clear();
}

Texture* TextureCache::addImage(const std::string& assetName) {
    auto named = byName_.find(assetName);
    if (named != byName_.end()) return named->second.get();
    if (failed_.count(assetName)) return nullptr;

    const std::string path = assetName.empty() ? "" : FileUtils::getInstance().fullPathFor(assetName);
    if (path.empty()) {
        if (FileUtils::getInstance().firstReport("missing " + assetName))
            ENG_LOGW("TextureCache", "picture '%s' not found: drawn as nothing", assetName.c_str());
        failed_.insert(assetName);
        return nullptr;
    }
    Texture* texture = nullptr;
    auto known = byPath_.find(path);
    if (known != byPath_.end()) {
        texture = known->second.get();
    } else {
        texture = renderer_ ? renderer_->createTexture(path) : sizeFromHeader(path);
        if (!texture) {
            // the renderer (or the header reader) has logged why
            failed_.insert(assetName);
            return nullptr;
        }
        // The map's share keeps an autoreleased texture from sizeFromHeader alive past the next
        // pool drain.
        byPath_[path] = texture;
    }
    byName_[assetName] = texture;
    return texture;
}

void TextureCache::prefetch(const std::vector<std::string>& assetNames, bool sayMissing) {
    if (!renderer_) return;
    std::vector<std::string> paths;
    for (const std::string& name : assetNames) {
        if (name.empty() || byName_.count(name) || failed_.count(name)) continue;
        std::string path = FileUtils::getInstance().fullPathFor(name);
        if (path.empty()) {
            // A layout names frames of the sheets too, which no file holds; a name that is
            // neither is a picture missing from the assets, said now as addImage would.
            if (sayMissing && !SpriteFrameCache::getInstance().getSpriteFrameByName(name)) addImage(name);
            continue;
        }
        // A file already cached under another name needs no decoding: addImage will just bind the
        // new name to it.
        if (!byPath_.count(path)) {
            paths.push_back(std::move(path));
            prefetched_.push_back(name);
        }
    }
    if (!paths.empty()) renderer_->prefetch(paths);
}

void TextureCache::adoptOne() {
    while (!prefetched_.empty()) {
        // A copy, since pop_front destroys the queued string before addImage reads it.
        const std::string name = prefetched_.front();
        // Names settled since they were queued are skipped without using up this call's one
        // texture.
        if (byName_.count(name) || failed_.count(name)) {
            prefetched_.pop_front();
            continue;
        }
        // in order: the oldest waits until its picture is decoded
        const std::string path = FileUtils::getInstance().fullPathFor(name);
        if (renderer_ && !path.empty() && !renderer_->isDecoded(path)) return;
        prefetched_.pop_front();
        addImage(name);
        return;
    }
}

// Width and height from a PNG's IHDR chunk, the first chunk of every PNG file.
Texture* TextureCache::sizeFromHeader(const std::string& fullPath) {
    unsigned char h[24] = {};
    std::ifstream in(fullPath, std::ios::binary);
    in.read(reinterpret_cast<char*>(h), sizeof h);
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // A missing or short file gives fewer than 24 bytes and fails here.
    const bool png = in.gcount() == static_cast<std::streamsize>(sizeof h) &&
                     std::equal(kSignature, kSignature + 8, h) && h[12] == 'I' && h[13] == 'H' &&
                     h[14] == 'D' && h[15] == 'R';
    // Big-endian: bytes 0, 0, 1, 44 give 256 + 44 = 300.
    auto be32 = [&](int at) {
        return (std::uint32_t(h[at]) << 24) | (std::uint32_t(h[at + 1]) << 16) |
               (std::uint32_t(h[at + 2]) << 8) | std::uint32_t(h[at + 3]);
    };
    // Each side must be 1 to 65536, which also keeps the casts to int below lossless.
    if (!png || be32(16) == 0 || be32(20) == 0 || be32(16) > 1u << 16 || be32(20) > 1u << 16) {
        ENG_LOGW("TextureCache", "picture '%s': not a PNG that can be sized without a renderer",
                 fullPath.c_str());
        return nullptr;
    }
    auto* t = new Texture;
    t->width_ = static_cast<int>(be32(16));
    t->height_ = static_cast<int>(be32(20));
    t->path_ = fullPath;
    t->autorelease();
    return t;
}

}  // namespace eng
