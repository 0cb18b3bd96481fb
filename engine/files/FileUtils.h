// Asset file access. A bare name is looked up in each search path in order (each
// path relative to the asset root), then in the asset root itself. A name may also
// carry a folder ("img/tip_2.png"). Names with ".." components or absolute paths
// are refused, and a name that resolves outside the asset root through a symbolic
// link is refused too: nothing outside the asset root is ever opened.
//
// Every read goes through the platform's file streams (engine/platform/FileStream.h),
// the one way to open a file that works on each edge: on the desktop a file under the
// asset root, on Android an asset inside the APK (usePackagedAssets), read through the
// AssetManager. Pictures, fonts and sounds are opened by their backends from the path
// fullPathFor gives, through the same streams.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace eng {

class FileUtils {
public:
    static FileUtils& getInstance();

    void setAssetRoot(const std::string& dir);            // default "."
    const std::string& getAssetRoot() const;              // "" with packaged assets
    // The assets are the application package's: names are opened through the platform's
    // streams as they are, relative (on Android the APK's assets folder; on the desktop the working
    // folder). There are no links to follow; unsafe names are still refused.
    // setAssetRoot ends it.
    void usePackagedAssets();
    bool usesPackagedAssets() const { return packaged_; }
    // Folders under the asset root, searched in order; ".." or absolute ones are refused (logged).
    void setSearchPaths(const std::vector<std::string>& paths);
    const std::vector<std::string>& getSearchPaths() const;

    // Full (resolved) path of an existing asset, or "" (refused names, missing files).
    std::string fullPathFor(const std::string& name) const;
    bool exists(const std::string& name) const { return !fullPathFor(name).empty(); }
    // The whole file; nullopt and one log line if it is missing, refused or unreadable
    // (a missing one is named once per asset root, however often it is asked for).
    std::optional<std::vector<std::uint8_t>> readBytes(const std::string& name) const;
    std::optional<std::string> readText(const std::string& name) const;

    // True if `name` is relative and has no ".." component (the only names looked up).
    static bool isSafeName(const std::string& name);
    // The folder part of a name with its slash ("fx/a.plist" -> "fx/"); "" for a bare name.
    static std::string folderOf(const std::string& name);
    // `name` in the folder of the asset `file` ("fx/a.plist", "dot.png" -> "fx/dot.png")
    // if that exists, else `name` as it is: what a sheet or an emitter file names is
    // looked up beside it first, then through the search paths.
    std::string nameBeside(const std::string& file, const std::string& name) const;

    // True the first time `problem` (an asset's name and what is wrong with it) is
    // given since the asset root was set: the loaders and the game say a missing or
    // broken asset once, not each time a run or a dialog asks for it again. Any thread.
    bool firstReport(const std::string& problem) const;
    void forgetReports();   // everything may be said again (a fuzzer's next input)

    // Where the player's data lives (settings store); created on demand.
    void setDataDir(const std::string& dir);
    // Made if missing (the store opening there tells a failure); "data" in the working
    // folder when none was set.
    const std::string& getDataDir() const;
    // The user's data folder of an application: $XDG_DATA_HOME/<app> or
    // ~/.local/share/<app> (<app>-data in the working folder when there is no home).
    static std::string defaultDataDir(const std::string& app);

private:
    enum class Lookup { Found, Missing, Refused };
    // folderInstead: where a folder stands in the first place the file could be ("" if nowhere).
    Lookup find(const std::string& name, std::string* path, std::string* folderInstead = nullptr) const;
    template <class Buffer>
    std::optional<Buffer> read(const std::string& name) const;

    std::string root_ = ".";
    bool packaged_ = false;
    std::vector<std::string> searchPaths_;
    mutable bool rootMissingLogged_ = false;
    mutable std::mutex reportedMutex_;
    mutable std::set<std::string> reported_;
    mutable std::string dataDir_;
    mutable std::string dataDirReady_;   // the data dir as last created ("" if not yet)
};

}  // namespace eng
