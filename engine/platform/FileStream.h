// Reading a file through the platform's file streams: the one way to open a file that
// works on every edge. On the desktop a path names a file; on Android a relative name
// with packaged assets is one of the APK's assets, read through its AssetManager. The
// backend is SDL's streams (platform/sdl/SdlFileStream.cpp), part of the engine library
// itself, since every module reads its files through FileUtils before any window exists.
//
//   eng::FileStream in(path);
//   if (!in.isOpen()) log(in.error());
//   while (std::size_t n = in.read(buffer, sizeof buffer)) ...
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace eng {

class FileStream {
public:
    explicit FileStream(const std::string& path);   // opened for reading
    ~FileStream();
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    bool isOpen() const { return handle_ != nullptr; }
    const std::string& error() const { return error_; }   // why it did not open
    std::int64_t size() const;                           // bytes, or -1 where the stream can't tell
    std::size_t read(void* into, std::size_t bytes);     // bytes read; 0 at the end (or on an error)

    static bool canOpen(const std::string& path);        // the file is there and can be read

private:
    void* handle_ = nullptr;
    std::string error_;
};

}  // namespace eng
