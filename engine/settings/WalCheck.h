// Reads SQLite's write-ahead log ("settings.db-wal") the way SQLite's recovery does,
// before SQLite opens it, to learn what SQLite will quietly leave out.
//
// SQLite uses the frames of a log up to the last commit whose frames all carry the
// right salts and checksums, and drops the rest without a word: one flipped byte in
// the log can take every later transaction with it. checkWal compares what SQLite will
// use with what the log holds of its own generation (frames whose salts are the
// header's): when the two differ on any page, stored progress is about to be lost, and
// the store keeps a copy of the log and says so before SQLite starts over from it.
//
// A transaction that was cut off by a kill (frames with the right checksums but no
// commit after them) was never stored and is not a loss. Frames of an older
// generation (a log that started over) are left over space, not a loss either.
//
// applyWal builds the database as SQLite would read it (the main file with the usable
// frames applied), for a store in a folder where SQLite could not open its log.
#pragma once

#include <string>

namespace eng::walcheck {

struct Report {
    bool present = false;     // a log with a header and at least one whole frame
    bool headerValid = false;
    bool lost = false;        // frames SQLite will not use would change what is read
    int pageSize = 0;
    long frames = 0;          // whole frames in the file
    long usableFrames = 0;    // SQLite uses frames [0, usableFrames): up to its last good commit
    long firstBadFrame = -1;  // the first frame (0-based) that fails, -1: none
    std::string detail;       // an engineer's account: "frame 12 of 40 fails its checksum"
};

// `db` and `wal` are the two files' bytes.
Report checkWal(const std::string& db, const std::string& wal);

// `db` with the usable frames of `wal` applied, sized as the last usable commit says.
std::string applyWal(const std::string& db, const std::string& wal, const Report& report);

// For a log that is lost in part: `db` with every frame of the log's generation up to
// the last one marked as a commit, damaged or not, applied as SQLite would have had
// the log been whole. Nothing in it can be trusted but what passes its own checks.
std::string applyWhole(const std::string& db, const std::string& wal, const Report& report);

}  // namespace eng::walcheck
