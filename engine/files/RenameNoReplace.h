// A rename that never replaces what is already at the target: a file moved aside (a
// damaged store kept for a bug report) must never overwrite an earlier one.
//
//   if (!eng::renameNoReplace("settings.db", "settings.db.corrupt-20250310-101500"))
//       ENG_LOGW("settings", "not moved aside: %s", std::strerror(errno));
#pragma once

#include <string>

namespace eng {

// Moves `from` to `to` unless something (a file, a folder, a link) is already at `to`.
// True when moved. False with errno set otherwise: EEXIST when `to` is there (both stay
// as they were), or the error of the move itself (ENOENT when `from` is missing, ...).
// Any thread.
bool renameNoReplace(const std::string& from, const std::string& to);

// The ways renameNoReplace can go, tried in this order where they are to be had:
enum class RenameWay {
    Kernel,     // renameat2(RENAME_NOREPLACE): one atomic step (Linux 3.15 on, Android's C library from API 30)
    HardLink,   // link(), then unlink() of the old name: the link itself refuses an existing target
    Checked,    // a file system without hard links (FAT, some FUSE mounts): rename() after a check
                // that nothing is at `to`; the gap between the two is only safe for a folder that
                // no other process writes in (the store holds its lock there)
};
// One way alone, as renameNoReplace would take it (the tests reach each one this way).
// Kernel where the platform has no renameat2: false with errno ENOSYS.
bool renameNoReplaceBy(RenameWay way, const std::string& from, const std::string& to);

}  // namespace eng
