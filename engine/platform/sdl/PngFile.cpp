/*
 * Reads and writes PNG in two stages each: reading takes the header first and then the pixels,
 * writing encodes in memory and then puts the bytes in a file. The caller owns a loaded surface
 * and keeps the one it saves. Failures return a reason through the error pointer, which must not
 * be null.
 */
#include "engine/platform/sdl/PngFile.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace eng::png {

SDL_Surface* load(const std::string& path, std::string* error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        *error = image.message;
        png_image_free(&image);
        return nullptr;
    }
    // Read before the format is overwritten below: until then it describes the file, afterwards
    // the layout asked for.
    const bool alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    // B, G, R, A in memory: ARGB8888 on a little-endian machine, XRGB8888 with the
    // fourth byte ignored.
    image.format = SDL_BYTEORDER == SDL_LIL_ENDIAN ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, int(image.width), int(image.height), 32,
                                                          alpha ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_XRGB8888);
    if (!surface) {
        *error = std::string("no memory for the pixels: ") + SDL_GetError();
        png_image_free(&image);
        return nullptr;
    }
    // The surface's own pitch is the row stride, so padded rows land correctly. A successful read
    // releases libpng's state itself.
    if (!png_image_finish_read(&image, nullptr, surface->pixels, surface->pitch, nullptr)) {
        *error = image.message;
        png_image_free(&image);
        SDL_FreeSurface(surface);
        return nullptr;
    }
    return surface;
}

bool size(const std::string& path, int* width, int* height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    const bool ok = png_image_begin_read_from_file(&image, path.c_str()) != 0;
    if (ok) {
        *width = int(image.width);
        *height = int(image.height);
    }
    // Only the header was read, so libpng's state must be released here on success too. On failure
    // width and height stay untouched.
    png_image_free(&image);
    return ok;
}

bool save(SDL_Surface* surface, const std::string& path, std::string* error) {
    const bool alpha = surface->format->Amask != 0;
    // R, G, B(, A) bytes in memory
    SDL_Surface* bytes = SDL_ConvertSurfaceFormat(surface, alpha ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB24, 0);
    if (!bytes) {
        *error = SDL_GetError();
        return false;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(bytes->w);
    image.height = png_uint_32(bytes->h);
    image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    // Encoded in memory, then written here: a file that can't be written (a full disk,
    // a folder in the way) is told by the system's reason, not libpng's "Write Error".
    std::vector<unsigned char> encoded;
    png_alloc_size_t size = 0;
    // With no buffer this call only computes the encoded size; the second one fills the buffer.
    // The pitch matters for RGB: 3 pixels take 9 bytes, but their row may be padded to 12.
    bool ok = png_image_write_to_memory(&image, nullptr, &size, 0, bytes->pixels, bytes->pitch, nullptr) != 0;
    if (ok) {
        encoded.resize(size);
        ok = png_image_write_to_memory(&image, encoded.data(), &size, 0, bytes->pixels, bytes->pitch, nullptr) != 0;
    }
    if (!ok) *error = image.message;
    png_image_free(&image);
    // The converted copy can go only now, as both encoding calls read its pixels.
    SDL_FreeSurface(bytes);
    if (!ok) return false;

    // Opening empties an existing file, so it waits until the encoding has succeeded.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        *error = std::strerror(errno);
        return false;
    }
    // Flushing here brings out a write error that buffering would hide until the close.
    ok = std::fwrite(encoded.data(), 1, size, file) == size && std::fflush(file) == 0;
    if (!ok) *error = std::strerror(errno);
    // The file is closed even after a failed write, but the close's error is reported only if
    // nothing failed earlier, which keeps the first reason.
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        *error = std::strerror(errno);
    }
    return ok;
}

}  // namespace eng::png
