// Files for tests: a temporary folder that goes away with all it holds, the same
// folder as the engine's asset root, PNG pictures painted by the test, and a full
// disk.
//
//   TempAssetRoot assets_{"armature"};             // a fixture member
//   assets_.write("cat.ExportJson", kCat);
//   assets_.writePng("bar.png", 64, 16, {{0, 0, 64, 16, {255, 0, 0, 255}}});
#pragma once

#include <signal.h>
#include <sys/resource.h>

#include <string>
#include <vector>

#include "engine/base/Geometry.h"

// A block of colour in a test picture (pixels, top-left origin).
struct Paint {
    int x, y, w, h;
    eng::Color4B color;
};

// A fresh folder "/tmp/purr-<tag>-XXXXXX" (its real path), removed with everything in
// it when the object goes. A folder that can't be made fails the test.
class TempDir {
public:
    explicit TempDir(const std::string& tag);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    // Writes a file (a name may carry folders, which are made as needed).
    void write(const std::string& name, const std::string& content) const;
    // Writes a w × h PNG: transparent, then the paints in order.
    void writePng(const std::string& name, int w, int h, const std::vector<Paint>& paints = {}) const;

private:
    std::string path_;
};

// A TempDir that is FileUtils' asset root, without search paths, while it lives; the
// root and the search paths before it come back when it goes.
class TempAssetRoot : public TempDir {
public:
    explicit TempAssetRoot(const std::string& tag);
    ~TempAssetRoot();

private:
    std::string oldRoot_;
    std::vector<std::string> oldPaths_;
};

// The settings store's file at `storePath` read without its log, as a power loss would
// leave it before the log's last sync: the int at `key`, or `def`.
int inStoreFileAlone(const std::string& storePath, const std::string& key, int def = -1);

// A full disk while it lives: a file size limit of one byte, so no file of the
// process may grow (a write past it fails instead of raising SIGXFSZ). The limit and
// the signal's handler come back when it goes.
class FullDisk {
public:
    FullDisk();
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    rlimit saved_{};
    sighandler_t oldHandler_ = SIG_DFL;
};
