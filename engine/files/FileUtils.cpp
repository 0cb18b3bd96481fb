#include "engine/files/FileUtils.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/base/Log.h"
#include "engine/platform/FileStream.h"

namespace eng {

namespace {

const char* const kTag = "files";

// Drops trailing slashes and leading "./" so that joined paths read cleanly.
std::string tidy(std::string p) {
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    while (p.rfind("./", 0) == 0) p.erase(0, 2);
    // A path that means the root itself becomes empty, which find() joins without a folder prefix.
    if (p == ".") p.clear();
    return p;
}

std::string realPath(const std::string& p) {
    char buf[PATH_MAX];
    if (!::realpath(p.c_str(), buf)) return "";
    return buf;
}

// stat follows symbolic links, so a link to a regular file passes here; find() then checks where
// it leads.
bool isRegularFile(const std::string& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isFolder(const std::string& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Why a file that is there can't be opened, in a few words ("permission denied"); the
// stream's own words when the system opens it and the stream does not.
std::string whyNotOpened(const std::string& p, const std::string& streamError) {
    const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return streamError;
    }
    std::string why = std::strerror(errno);
    if (!why.empty()) why[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(why[0])));
    return why;
}

// A packaged asset is there if the platform's streams can open it (an APK has no stat).
bool opens(const std::string& p) { return FileStream::canOpen(p); }

}  // namespace

FileUtils& FileUtils::getInstance() {
    static FileUtils instance;
    return instance;
}

void FileUtils::setAssetRoot(const std::string& dir) {
    // An empty dir means the working folder. The loop below stops at one character, so "/"
    // survives.
    root_ = dir.empty() ? "." : dir;
    while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
    packaged_ = false;
    rootMissingLogged_ = false;
    forgetReports();   // another root: its faults are said again
}

void FileUtils::usePackagedAssets() {
    root_.clear();
    packaged_ = true;
    rootMissingLogged_ = false;
    forgetReports();
}

void FileUtils::forgetReports() {
    std::lock_guard<std::mutex> lock(reportedMutex_);
    reported_.clear();
}

bool FileUtils::firstReport(const std::string& problem) const {
    std::lock_guard<std::mutex> lock(reportedMutex_);
    // insert() yields true only for a new string, and the lock makes test and insertion one step:
    // two threads reporting the same problem can't both get true.
    return reported_.insert(problem).second;
}

const std::string& FileUtils::getAssetRoot() const { return root_; }

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    searchPaths_.clear();
    for (const std::string& p : paths) {
        // An empty path is accepted and stands for the root itself, which lets a caller place the
        // root ahead of other folders in the order.
        if (!p.empty() && !isSafeName(p)) {
            ENG_LOGW(kTag, "search path \"%s\" refused: it must stay inside the asset root", p.c_str());
            continue;
        }
        searchPaths_.push_back(tidy(p));
    }
}

const std::vector<std::string>& FileUtils::getSearchPaths() const { return searchPaths_; }

bool FileUtils::isSafeName(const std::string& name) {
    // A NUL is refused because the C calls that open the file would see the name end there.
    if (name.empty() || name.front() == '/' || name.find('\0') != std::string::npos) return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        // Whole components are compared, so "a..b" passes while "a/../b" fails at its second
        // component, where start is 2 and end is 4.
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    return true;
}

std::string FileUtils::folderOf(const std::string& name) {
    const auto slash = name.rfind('/');
    return slash == std::string::npos ? "" : name.substr(0, slash + 1);
}

std::string FileUtils::nameBeside(const std::string& file, const std::string& name) const {
    const std::string folder = folderOf(file);
    // An unsafe name is refused (and logged) once, by the lookup of the name itself.
    if (!folder.empty() && isSafeName(name) && exists(folder + name)) return folder + name;
    return name;
}

FileUtils::Lookup FileUtils::find(const std::string& name, std::string* path, std::string* folderInstead) const {
    if (!isSafeName(name)) {
        ENG_LOGW(kTag, "asset name \"%s\" refused: absolute or with \"..\"", name.c_str());
        return Lookup::Refused;
    }
    if (packaged_) {
        const std::string rel = tidy(name);
        auto tryIn = [&](const std::string& folder) {
            std::string candidate = (folder.empty() ? "" : folder + "/") + rel;
            if (!opens(candidate)) return false;
            *path = std::move(candidate);
            return true;
        };
        for (const std::string& folder : searchPaths_)
            if (tryIn(folder)) return Lookup::Found;
        return tryIn("") ? Lookup::Found : Lookup::Missing;
    }
    const std::string rootReal = realPath(root_);
    if (rootReal.empty()) {
        if (!rootMissingLogged_) {
            ENG_LOGE(kTag, "asset root \"%s\" does not exist", root_.c_str());
            rootMissingLogged_ = true;
        }
        return Lookup::Missing;
    }
    const std::string inside = rootReal == "/" ? "/" : rootReal + "/";
    const std::string rel = tidy(name);

    bool refused = false;
    auto tryIn = [&](const std::string& folder) {
        std::string candidate = root_ + "/" + (folder.empty() ? "" : folder + "/") + rel;
        if (!isRegularFile(candidate)) {
            if (folderInstead && folderInstead->empty() && isFolder(candidate)) *folderInstead = candidate;
            return false;
        }
        // A symbolic link (of the file or of a folder on the way) may lead anywhere:
        // only a target that really lies under the root counts.
        std::string real = realPath(candidate);
        if (real.compare(0, inside.size(), inside) != 0) {
            ENG_LOGW(kTag, "asset \"%s\" refused: \"%s\" leads outside the asset root", name.c_str(),
                     candidate.c_str());
            refused = true;
            return false;
        }
        *path = real;
        return true;
    };
    for (const std::string& folder : searchPaths_)
        if (tryIn(folder)) return Lookup::Found;
    if (tryIn("")) return Lookup::Found;
    return refused ? Lookup::Refused : Lookup::Missing;
}

std::string FileUtils::fullPathFor(const std::string& name) const {
    std::string path;
    return find(name, &path) == Lookup::Found ? path : std::string();
}

template <class Buffer>
std::optional<Buffer> FileUtils::read(const std::string& name) const {
    std::string path, folder;
    switch (find(name, &path, &folder)) {
        case Lookup::Found: break;
        case Lookup::Refused: return std::nullopt;  // already logged
        case Lookup::Missing:
            if (!folder.empty()) {
                // Not missing: something is in its place.
                if (firstReport("folder " + name)) {
                    ENG_LOGW(kTag, "asset \"%s\" is a folder (%s), not a file", name.c_str(), folder.c_str());
                }
            } else if (firstReport("missing " + name)) {
                ENG_LOGW(kTag, "no asset \"%s\" in the search paths or the asset root \"%s\"", name.c_str(),
                         root_.c_str());
            }
            return std::nullopt;
    }
    FileStream in(path);
    if (!in.isOpen()) {
        if (firstReport("unreadable " + name)) {
            ENG_LOGW(kTag, "can't read asset \"%s\" (%s): %s", name.c_str(), path.c_str(),
                     packaged_ ? in.error().c_str() : whyNotOpened(path, in.error()).c_str());
        }
        return std::nullopt;
    }
    // The size, where the stream knows it, tells a read cut short from the end.
    const std::int64_t size = in.size();
    Buffer out;
    if (size > 0) out.reserve(static_cast<size_t>(size));
    char chunk[16384];
    size_t n;
    while ((n = in.read(chunk, sizeof chunk)) > 0) out.insert(out.end(), chunk, chunk + n);
    if (size >= 0 && out.size() != static_cast<size_t>(size)) {
        ENG_LOGW(kTag, "read error in \"%s\"", path.c_str());
        return std::nullopt;
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> FileUtils::readBytes(const std::string& name) const {
    return read<std::vector<std::uint8_t>>(name);
}

std::optional<std::string> FileUtils::readText(const std::string& name) const {
    return read<std::string>(name);
}

void FileUtils::setDataDir(const std::string& dir) {
    dataDir_ = dir;
    while (dataDir_.size() > 1 && dataDir_.back() == '/') dataDir_.pop_back();
    // Makes the next getDataDir() try to create the folder again, even if dir is unchanged. An
    // empty dir brings back the default.
    dataDirReady_.clear();
}

const std::string& FileUtils::getDataDir() const {
    if (dataDir_.empty()) dataDir_ = "data";
    if (dataDirReady_ != dataDir_) {
        // What keeps the folder from being made (a file in the way, a link to a drive
        // not mounted yet, permissions) is told once, in the player's words, by the
        // settings store that opens in it: a second line here would tell it twice.
        std::error_code ec;
        std::filesystem::create_directories(dataDir_, ec);
        dataDirReady_ = dataDir_;  // tried once
    }
    return dataDir_;
}

std::string FileUtils::defaultDataDir(const std::string& app) {
    // The XDG base directory rules: a relative $XDG_DATA_HOME is ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return tidy(xdg) + "/" + app;
    std::string home;
    if (const char* h = std::getenv("HOME"); h && h[0]) {
        home = h;
    } else {
        struct passwd pw {};
        struct passwd* found = nullptr;
        char buf[4096];
        if (::getpwuid_r(::getuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_dir)
            home = found->pw_dir;
    }
    if (home.empty()) return app + "-data";
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    return home + "/.local/share/" + app;
}

}  // namespace eng
