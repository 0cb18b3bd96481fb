// --capture-frames FILE (with --frame-stats): what the run's median frame and its
// slowest 1 % of frames drew, by their drawing time, written down as data for the
// drawing benchmark's floor (bench/floor), a program of its own that draws the same
// frames straight on SDL_Renderer. A text file, one item a line, in output pixels
// (x right, y down) and texels:
//
//   purrdash-capture 1
//   output W H
//   texture ID asset PATH         a picture of the assets folder (PATH inside it)
//   texture ID file PATH          a picture elsewhere
//   texture ID png NAME           a text's pixels, NAME a PNG beside FILE
//   frame NUMBER DRAW_US median|top
//   clear R G B A                 the frame's clear colour
//   quad TEX BLEND SX SY SW SH CX CY W H ANGLE FLIP R G B A
//                                 texels SX SY SW SH of TEX on a W x H rectangle
//                                 centred on CX CY, turned ANGLE degrees clockwise,
//                                 FLIP 1 mirrored left to right first; tinted
//   fill BLEND CX CY W H ANGLE R G B A
//   tris TEX BLEND N X Y U V R G B A ...   N vertices, a triangle every three (U V 0..1)
//   end
//
// BLEND is blend or add; TEX 0 in tris is no texture. The frames are written in their
// order in the run, after the textures they use.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/platform/Platform.h"

namespace eng {
class SdlRenderer;
class Texture;
}  // namespace eng

class FrameCapture {
public:
    // `frames`: how many frames the run will have (0: not known; then the slowest 360
    // are kept, 1 % of ten minutes).
    bool open(const std::string& path, unsigned long frames, std::string* error);
    bool isOpen() const { return !path_.empty(); }
    // After each frame of the loop: its time, and the renderer that drew it.
    void add(const eng::FrameTimes& times, const eng::SdlRenderer& renderer);
    // Writes the file (false and `error` when it can't), and lets go of the texts.
    bool close(const eng::SdlRenderer& renderer, std::string* error);

private:
    struct Frame {
        unsigned long number = 0;
        double drawUs = 0;
        std::string items;         // the lines after "frame"
        std::vector<int> textures;  // the ids it uses
    };
    struct TextureInfo {
        int id = 0;
        std::string line;                 // "texture ID ..."
        eng::RefPtr<eng::Texture> text;   // a text's texture, written out at the end
    };
    Frame convert(const eng::FrameTimes& times, const eng::SdlRenderer& renderer);
    int textureId(std::uint64_t number, const eng::SdlRenderer& renderer);

    std::string path_;
    std::size_t keep_ = 360;          // the slowest frames kept
    unsigned long sampleEvery_ = 90;  // frames kept as candidates for the median
    std::vector<Frame> slowest_;      // a min-heap by drawing time
    std::vector<Frame> samples_;
    std::vector<double> drawUs_;      // every frame's
    std::map<std::uint64_t, TextureInfo> textures_;
    int outputW_ = 0, outputH_ = 0;
};
