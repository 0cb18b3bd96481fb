// Asset file access. A bare name is looked up in each search path in order (each
// path relative to the asset root), then in the asset root itself. A name may also
// carry a folder ("img/tip_2.png"). Names with ".." components or absolute paths
// are refused: nothing outside the asset root is ever opened.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace eng {

class FileUtils {
public:
    static FileUtils& getInstance();

    void setAssetRoot(const std::string& dir);
    const std::string& getAssetRoot() const;
    void setSearchPaths(const std::vector<std::string>& paths);
    const std::vector<std::string>& getSearchPaths() const;

    // Full path of an existing asset, or "" (refused names, missing files).
    std::string fullPathFor(const std::string& name) const;
    bool exists(const std::string& name) const { return !fullPathFor(name).empty(); }
    std::optional<std::vector<std::uint8_t>> readBytes(const std::string& name) const;
    std::optional<std::string> readText(const std::string& name) const;

    // Where the player's data lives (settings store); created on demand.
    void setDataDir(const std::string& dir);
    const std::string& getDataDir() const;
    static std::string defaultDataDir();      // $XDG_DATA_HOME/purrdash or ~/.local/share/purrdash
};

}  // namespace eng
