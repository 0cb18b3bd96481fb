#include "tools/levels/Convert.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/levelcheck/Level.h"
#include "tools/levels/LevelWrite.h"
#include "tools/levels/TiledMap.h"
#include "tools/levels/TilePictures.h"

namespace fs = std::filesystem;

namespace levels {

namespace {

constexpr int kTiledDigits = 6;   // Tiled writes positions with 6 significant digits

bool readText(const std::string& path, std::string* text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream bytes;
    bytes << in.rdbuf();
    *text = bytes.str();
    return true;
}

// Writes beside the file and renames it over: a file is the old one or the new one,
// never half of either. "" on success, else why not.
std::string writeWhole(const fs::path& path, const std::string& text) {
    const fs::path part = path.string() + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        if (!out) {
            std::error_code ec;
            fs::remove(part, ec);
            return "cannot write " + part.string();
        }
    }
    std::error_code ec;
    fs::rename(part, path, ec);
    if (ec) {
        fs::remove(part, ec);
        return "cannot replace " + path.string() + " (" + ec.message() + ")";
    }
    return "";
}

// The same placements, to the bit, in the same order, and the same comment.
bool sameLevel(const LevelData& a, const LevelData& b) {
    if (a.comment != b.comment || a.placements.size() != b.placements.size()) return false;
    for (std::size_t i = 0; i < a.placements.size(); ++i) {
        const rules::Placement &p = a.placements[i], &q = b.placements[i];
        if (p.id != q.id || p.name != q.name || p.type != q.type ||
            std::bit_cast<std::uint32_t>(p.x) != std::bit_cast<std::uint32_t>(q.x) ||
            std::bit_cast<std::uint32_t>(p.y) != std::bit_cast<std::uint32_t>(q.y)) {
            return false;
        }
    }
    return true;
}

std::string mapName(int n) { return "map_" + std::to_string(n) + ".tmx"; }

// Whether a folder holds files "map_<n>.xml" (ext ".xml") or "map_<n>.tmx". Maps and level
// files are kept in folders of their own: a folder that holds maps is read from its maps.
bool holdsLevels(const std::string& dir, const char* ext) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        if (e.path().extension() == ext && levelcheck::levelNumberOf(e.path().string()) > 0) return true;
    }
    return false;
}

// The files a conversion reads: one, or levels of a folder. An empty list with a
// problem when they can't be named.
std::vector<std::pair<int, std::string>> sources(const std::string& input, const std::vector<int>& numbers,
                                                 const char* ext, Report* report) {
    std::vector<std::pair<int, std::string>> out;
    std::error_code ec;
    if (fs::is_directory(input, ec)) {
        std::vector<int> chosen = numbers;
        if (chosen.empty() && std::string(ext) == ".xml") {
            for (int n = 1; n <= rules::kLevelCount; ++n) chosen.push_back(n);
        } else if (chosen.empty()) {
            for (const auto& e : fs::directory_iterator(input, ec)) {
                const int n = levelcheck::levelNumberOf(e.path().string());
                if (n > 0 && e.path().extension() == ext) chosen.push_back(n);
            }
            std::sort(chosen.begin(), chosen.end());
            if (chosen.empty()) report->problems.push_back("no maps map_<n>.tmx in " + input);
        }
        for (int n : chosen) {
            std::string name = rules::levelFileName(n);
            name.replace(name.size() - 4, 4, ext);
            out.emplace_back(n, (fs::path(input) / name).string());
        }
        return out;
    }
    if (!numbers.empty()) {
        report->problems.push_back(input + " is no folder; levels are named only with a folder");
        return out;
    }
    const int n = levelcheck::levelNumberOf(input);
    if (n == 0 || fs::path(input).extension() != ext) {
        report->problems.push_back(input + ": the file's name tells its level: map_<n>" + ext);
        return out;
    }
    out.emplace_back(n, input);
    return out;
}

}  // namespace

Report exportLevels(const ExportOptions& options) {
    Report report;
    const auto files = sources(options.input, options.numbers, ".xml", &report);
    if (!report.ok()) return report;
    if (holdsLevels(options.outDir, ".xml")) {
        report.problems.push_back(options.outDir + " holds level files: the maps go to a folder of their own");
        return report;
    }
    std::error_code ec;
    fs::create_directories(options.outDir, ec);

    TileBook book;
    if (!writePictures(options.assetDir, options.outDir, &book, &report.problems)) return report;
    for (const auto& [file, text] : {std::pair{kSpriteTileset, spriteTilesetText(book)},
                                     std::pair{kTrackTileset, trackTilesetText(book)}}) {
        if (std::string why = writeWhole(fs::path(options.outDir) / file, text); !why.empty()) {
            report.problems.push_back(why);
            return report;
        }
    }

    for (const auto& [n, path] : files) {
        levelcheck::Level read;
        std::vector<std::string> said;
        if (!levelcheck::readLevel(path, n, &read, &said)) {
            report.problems.insert(report.problems.end(), said.begin(), said.end());
            continue;
        }
        // What the game leaves out of a file is left out of its map too; the lines say so.
        report.notes.insert(report.notes.end(), said.begin(), said.end());
        LevelData level;
        std::string text;
        readText(path, &text);
        level.comment = levelComment(text);
        level.placements = read.placements;
        for (std::size_t i = 0; i < level.placements.size(); ++i) {
            const rules::Placement& p = level.placements[i];
            for (const auto& [axis, v] : {std::pair{"x", p.x}, std::pair{"y", p.y}}) {
                if (significantDigits(v) > kTiledDigits) {
                    char line[300];
                    std::snprintf(line, sizeof line,
                                  "%s: the %s %s has more than the %d significant digits that Tiled saves: a save in "
                                  "Tiled rounds it to %.*g",
                                  read.where(i).c_str(), axis, shortest(v).c_str(), kTiledDigits, kTiledDigits,
                                  static_cast<double>(v));
                    report.notes.push_back(line);
                }
            }
            if (!(p.x >= 0 && p.x <= rules::kTrackWidth && p.y >= 0 && p.y <= rules::kChunkHeight)) {
                report.notes.push_back(read.where(i) + ": its centre lies outside the chunk; its map won't convert "
                                                       "back until it is moved inside");
            }
        }

        const fs::path target = fs::path(options.outDir) / mapName(n);
        if (!options.force && fs::exists(target, ec)) {
            const MapRead there = readMap(target.string());
            if (!there.readable || !there.errors.empty() || !sameLevel(there.level, level)) {
                report.problems.push_back(target.string() + " holds other placements than " + path +
                                          " (edits not imported yet?): import it first, or export with --force to "
                                          "replace it");
                continue;
            }
        }
        if (std::string why = writeWhole(target, mapText(level, book)); !why.empty()) {
            report.problems.push_back(why);
            continue;
        }
        report.done.push_back(target.string() + ": " + std::to_string(level.placements.size()) + " objects");
    }
    return report;
}

Report importMaps(const ImportOptions& options) {
    Report report;
    const auto files = sources(options.input, options.numbers, ".tmx", &report);
    if (!report.ok()) return report;

    // Every map first: a level file is written only when all of them convert.
    std::vector<std::pair<int, LevelData>> levels;
    for (const auto& [n, path] : files) {
        MapRead map = readMap(path);
        report.problems.insert(report.problems.end(), map.errors.begin(), map.errors.end());
        // A level out of order would fail the checker: it is refused unless it is sorted.
        if (!options.sort) report.problems.insert(report.problems.end(), map.notes.begin(), map.notes.end());
        if (options.sort) {
            std::stable_sort(map.level.placements.begin(), map.level.placements.end(),
                             [](const rules::Placement& a, const rules::Placement& b) { return a.y > b.y; });
        }
        levels.emplace_back(n, std::move(map.level));
    }
    if (holdsLevels(options.outDir, ".tmx")) {
        report.problems.push_back(options.outDir + " holds Tiled maps: the level files go to a folder of their own");
    }
    if (!report.ok()) {
        report.problems.push_back("no level file was written");
        return report;
    }

    std::error_code ec;
    fs::create_directories(options.outDir, ec);
    for (const auto& [n, level] : levels) {
        const fs::path target = fs::path(options.outDir) / rules::levelFileName(n);
        const std::string text = levelFileText(level);
        std::string before;
        const bool same = readText(target.string(), &before) && before == text;
        if (!same) {
            if (std::string why = writeWhole(target, text); !why.empty()) {
                report.problems.push_back(why);
                continue;
            }
        }
        report.done.push_back(target.string() + ": " + std::to_string(level.placements.size()) + " placements" +
                              (same ? " (unchanged)" : ""));
    }
    return report;
}

}  // namespace levels
