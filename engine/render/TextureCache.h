// Textures decoded once and cached by asset name. A missing picture logs one line
// (once per name) and yields nullptr; drawing code then draws nothing.
#pragma once

#include <deque>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/render/Renderer.h"

namespace eng {

class TextureCache {
public:
    static TextureCache& getInstance();
    // The renderer that decodes pictures (the platform attaches its own). Changing it
    // drops the cache: attach the renderer before making sprites. Without one (pure
    // logic tests) PNG pictures are still sized from the file's header, so content
    // sizes stay right; such textures draw nothing.
    void setRenderer(Renderer* renderer);
    Renderer* getRenderer() const { return renderer_; }
    // The picture by bare name through FileUtils, decoded once (also when asked for
    // under another name of the same file); nullptr if missing or undecodable.
    Texture* addImage(const std::string& assetName);
    // Pictures (bare names) that addImage will be asked for soon: the renderer decodes
    // those not cached yet in the background. Names not found are left for addImage to
    // tell, or with `sayMissing` (pictures read ahead for screens that may never show)
    // told now, once, unless a sheet holds a frame of that name; a picture that can't be
    // decoded is told by the thread that decodes it.
    void prefetch(const std::vector<std::string>& assetNames, bool sayMissing = false);
    // Makes the texture of the oldest prefetched picture not asked for yet, once it is
    // decoded (the renderer calls it between frames, so that the frame that first
    // shows a picture finds it made).
    void adoptOne();
    void clear();                          // drops every picture and the missing-name record
    std::size_t size() const { return byPath_.size(); }

private:
    Texture* sizeFromHeader(const std::string& fullPath);

    Renderer* renderer_ = nullptr;
    std::unordered_map<std::string, RefPtr<Texture>> byName_;   // fast path: the asked name
    std::unordered_map<std::string, RefPtr<Texture>> byPath_;   // one texture per file
    std::unordered_set<std::string> failed_;                    // names already logged
    std::deque<std::string> prefetched_;                        // names to adopt, oldest first
};

}  // namespace eng
