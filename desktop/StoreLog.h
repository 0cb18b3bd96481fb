// --store-log: every transaction of the settings store, written as it happens, so that a
// check from outside can kill the game at any moment and know what the file must hold.
//
//   120 begin coinNum=int:350 daoju_num_2=int:4
//   120 stored
//
// FRAME is the frame being stepped. "begin" comes just before a transaction and lists
// its values; "stored" follows once it has committed. A "begin" with no "stored" after
// it either failed (another "begin" follows) or was cut off by the kill: the file then
// holds all of its values or none. Keys and values are percent-encoded (space, '=',
// '%' and control bytes). Each line is one write(2) to a file opened for appending, so
// a killed process leaves every line it wrote.
#pragma once

#include <string>

class StoreLog {
public:
    StoreLog() = default;
    ~StoreLog();
    StoreLog(const StoreLog&) = delete;
    StoreLog& operator=(const StoreLog&) = delete;

    // Truncates `path` and watches eng::Settings; false and `error` if it can't be made.
    bool open(const std::string& path, std::string* error);
    void close();                      // stops watching; the file keeps what it has
    bool isOpen() const { return fd_ >= 0; }
    // A line could not be written (a full disk): told once in the log; the file then
    // ends there, and the check that reads it can't trust it.
    bool failed() const { return failed_; }

    static std::string encode(const std::string& text);

private:
    void line(const std::string& text);
    int fd_ = -1;
    std::string path_;
    bool failed_ = false;
};
