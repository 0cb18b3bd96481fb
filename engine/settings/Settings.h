// Key-value settings store on SQLite (WAL mode).
//
// Durability: every set is one committed transaction with synchronous=NORMAL, so a
// killed process loses nothing and a set never waits for a disk sync. flush() runs a
// full checkpoint with synchronous=FULL, which makes everything durable through a
// power loss; the application also flushes when it goes to the background. A long
// log is copied into the file by a background thread, so a set never syncs the disk
// (engine/README.md, "Settings store").
// A store that SQLite finds is not a database or is damaged is moved aside (never
// deleted) with one log line and a fresh store is written. One that the file system
// keeps us from (permissions, a link to a missing drive, a folder in a file's place)
// is left as it is: one line in the player's words, play goes on in memory, and the
// next open that can reach it uses it. A failing write is logged and play goes on
// with the value kept in memory.
//
// setMany stores several values in one transaction: a killed process leaves the file
// with all of them or with none (coins spent and the prop they bought, never one of
// the two). Values that a failing write left in memory are written again, all in one
// transaction, with the next write that reaches the file.
//
// Reads come from an in-memory copy loaded at open. A get of a key stored with
// another type converts: bool <-> int (0/1), int <-> float (rounded), any -> string
// ("true", "12", "0.5"), and a string -> bool/int/float when it reads as one
// ("true"/"false"/"1"/"0", "12", "0.5"); otherwise the default is returned.
// Main loop thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace eng {

class Settings {
public:
    static Settings& getInstance();
    Settings();
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    bool open(const std::string& path);  // closes any open store first; false: runs in memory
    void close();                         // writes what is pending, then closes; values are dropped
    bool isOpen() const;
    const std::string& getPath() const;

    bool getBool(const std::string& key, bool def = false) const;
    int getInt(const std::string& key, int def = 0) const;
    float getFloat(const std::string& key, float def = 0.0f) const;
    std::string getString(const std::string& key, const std::string& def = "") const;
    void setBool(const std::string& key, bool value);
    void setInt(const std::string& key, int value);
    void setFloat(const std::string& key, float value);
    void setString(const std::string& key, const std::string& value);
    bool has(const std::string& key) const;

    // Values set together (setMany), in the order given; a key given twice keeps the last.
    class Batch {
    public:
        Batch& setBool(const std::string& key, bool value);
        Batch& setInt(const std::string& key, int value);
        Batch& setFloat(const std::string& key, float value);
        Batch& setString(const std::string& key, const std::string& value);
        bool empty() const { return entries_.empty(); }

    private:
        friend class Settings;
        struct Entry {
            std::string key;
            char type;         // 'b', 'i', 'f' or 's'
            long long i = 0;   // bool (0/1) and int
            double f = 0;
            std::string s;
        };
        std::vector<Entry> entries_;
    };
    // Every value of the batch in memory at once, and on file in one committed
    // transaction. A write that fails keeps them all in memory (logged once), to be
    // written together later.
    void setMany(const Batch& batch);
    bool flush();                         // durable on disk; false if it could not be (logged)

    // Watches what reaches the file, for checks from outside (a harness that kills the
    // process and compares the file with what it was told): called just before each
    // transaction that writes values (`committed` false) and once it has committed
    // (true), each time with its values as (key, "type:text"), type one of bool, int, float,
    // string. A transaction that fails is followed by no committed call. nullptr stops it.
    using Written = std::pair<std::string, std::string>;
    using WriteObserver = std::function<void(bool committed, const std::vector<Written>& values)>;
    void setWriteObserver(WriteObserver observer);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
