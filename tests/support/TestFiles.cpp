#include "tests/support/TestFiles.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/files/FileUtils.h"
#include "engine/settings/Settings.h"

namespace fs = std::filesystem;

TempDir::TempDir(const std::string& tag) {
    std::string tmpl = "/tmp/purr-" + tag + "-XXXXXX";
    if (!::mkdtemp(tmpl.data())) {
        ADD_FAILURE() << "can't make a folder like " << tmpl;
        return;
    }
    // The real path: tests compare it with paths the engine resolved.
    std::error_code ec;
    const fs::path real = fs::canonical(tmpl, ec);
    path_ = ec ? tmpl : real.string();
}

TempDir::~TempDir() {
    if (path_.empty()) return;
    std::error_code ec;
    // A test may have left a folder it may not write to: open it up so that it goes too.
    for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (it->is_directory(ec) && !it->is_symlink(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

void TempDir::write(const std::string& name, const std::string& content) const {
    const fs::path p = *this / name;
    std::error_code ec;
    fs::create_directories(p.parent_path(), ec);
    std::ofstream out(p, std::ios::binary);
    out << content;
    if (!out) ADD_FAILURE() << "can't write " << p;
}

void TempDir::writePng(const std::string& name, int w, int h, const std::vector<Paint>& paints) const {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        ADD_FAILURE() << "no surface for " << name << ": " << SDL_GetError();
        return;
    }
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 0, 0, 0));
    for (const Paint& p : paints) {
        SDL_Rect r{p.x, p.y, p.w, p.h};
        SDL_FillRect(s, &r, SDL_MapRGBA(s->format, p.color.r, p.color.g, p.color.b, p.color.a));
    }
    const fs::path path = *this / name;
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    if (IMG_SavePNG(s, path.c_str()) != 0) ADD_FAILURE() << "can't write " << path << ": " << IMG_GetError();
    SDL_FreeSurface(s);
}

TempAssetRoot::TempAssetRoot(const std::string& tag) : TempDir(tag) {
    eng::FileUtils& files = eng::FileUtils::getInstance();
    oldRoot_ = files.getAssetRoot();
    oldPaths_ = files.getSearchPaths();
    files.setAssetRoot(path());
    files.setSearchPaths({});
}

TempAssetRoot::~TempAssetRoot() {
    eng::FileUtils& files = eng::FileUtils::getInstance();
    files.setAssetRoot(oldRoot_);
    files.setSearchPaths(oldPaths_);
}

int inStoreFileAlone(const std::string& storePath, const std::string& key, int def) {
    TempDir copy("file-alone");
    std::error_code ec;
    fs::copy_file(storePath, copy / "settings.db", ec);
    if (ec) return def;
    eng::Settings file;
    file.open(copy / "settings.db");
    return file.getInt(key, def);
}

FullDisk::FullDisk() {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    oldHandler_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit full = saved_;
    full.rlim_cur = 1;
    ::setrlimit(RLIMIT_FSIZE, &full);
}

FullDisk::~FullDisk() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::signal(SIGXFSZ, oldHandler_);
}
