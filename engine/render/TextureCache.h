// Textures decoded once and cached by asset name. A missing picture logs one line
// (once per name) and yields nullptr; drawing code then draws nothing.
#pragma once

#include <string>

namespace eng {

class Texture;
class Renderer;

class TextureCache {
public:
    static TextureCache& getInstance();
    // The renderer that decodes pictures. Without one (pure logic tests) textures are
    // still sized: the file's header is read so content sizes stay right.
    void setRenderer(Renderer* renderer);
    Texture* addImage(const std::string& assetName);  // by bare name through FileUtils
    void clear();
};

}  // namespace eng
