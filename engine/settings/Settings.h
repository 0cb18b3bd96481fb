// Key-value settings store on SQLite (WAL mode).
//
// Durability: every set is one committed transaction with synchronous=NORMAL, so a
// killed process loses nothing and a set never waits for a disk sync. flush() asks the
// store's own thread to make everything durable through a power loss (the disk syncs
// happen there, so no frame waits for the disk); waitForFlush() waits for it. The same
// thread copies a long log into the file (engine/README.md, "Settings store").
//
// Each value is kept with a check (a hash of its key, type, value and time): a value
// that a damaged file changed is never played. A store of an earlier build, without
// checks, is read as it is and gets them. At open the store gets SQLite's full
// integrity check, and its log is read as SQLite's recovery will read it: progress
// that SQLite would leave out without a word is kept as a copy and said.
//
// A store that is damaged is moved aside (never deleted) with one log line; a fresh
// one holds the values that still pass their checks. One that the file system keeps
// us from (permissions, a link to a missing drive, a folder in a file's place) is left
// as it is: one line in the player's words, play goes on in memory, and the next open
// that can reach it uses it. One that can only be read is read with its log, in memory
// (nothing is made beside it), and one line says this session's progress won't be kept.
//
// A failing write (a full drive) is said once, naming the values not saved; they stay
// in memory and every later change tries them again, all in one transaction. A full
// drive first gets back the room the store keeps in reserve ("settings.db.reserve").
// What still can't be written when the store closes is named as lost.
//
// setMany stores several values in one transaction: a killed process leaves the file
// with all of them or with none (coins spent and the prop they bought, never one of
// the two).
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
    // Asks the store's thread to make everything stored durable on disk, and returns at
    // once: false if the store is not open, can only be read, or holds values it could
    // not write (they are tried again first).
    bool flush();
    // Blocks until every flush asked for has reached the disk; false if one failed
    // (logged) or values are still only in memory. For tests and tools: the game never
    // waits for the disk.
    bool waitForFlush();
    bool isReadOnly() const;                    // open, but this session's values are not written
    std::vector<std::string> unsavedKeys() const;   // values kept in memory only, sorted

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
