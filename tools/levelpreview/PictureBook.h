// The pictures of the packaged asset tree that a level preview shows: every frame
// of every sprite sheet (".plist" beside its texture) under the asset folders, by
// frame name, as SDL surfaces cut from their textures.
#pragma once

#include <map>
#include <string>

#include <SDL.h>

class PictureBook {
public:
    PictureBook() = default;
    ~PictureBook();
    PictureBook(const PictureBook&) = delete;
    PictureBook& operator=(const PictureBook&) = delete;

    // Reads the sheets of the folders under assetDir; returns how many frames it found.
    // A sheet it cannot read is skipped with one line on stderr.
    int load(const std::string& assetDir);
    // The frame with that name, or null. The book keeps the surface.
    SDL_Surface* frame(const std::string& name) const;
    // A plain picture file of the asset tree ("img/m1.png"), or null. The book keeps it.
    SDL_Surface* picture(const std::string& relativePath);

private:
    struct Frame {
        SDL_Surface* texture = nullptr;  // owned by textures_
        SDL_Rect rect{};
    };
    std::string assetDir_;
    std::map<std::string, SDL_Surface*> textures_;
    std::map<std::string, Frame> frames_;
    mutable std::map<std::string, SDL_Surface*> cut_;
    std::map<std::string, SDL_Surface*> pictures_;

    void readSheet(const std::string& plistPath);
};
