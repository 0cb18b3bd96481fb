#include "desktop/StoreLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "desktop/Messages.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/settings/Settings.h"

StoreLog::~StoreLog() { close(); }

bool StoreLog::open(const std::string& path, std::string* error) {
    close();
    failed_ = false;
    path_ = path;
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        *error = "--store-log '" + shown(path, 200) + "' can't be written: " + errnoText(errno);
        return false;
    }
    eng::Settings::getInstance().setWriteObserver(
        [this](bool committed, const std::vector<eng::Settings::Written>& values) {
            std::string text = std::to_string(eng::Director::getInstance().getFrameCount());
            if (committed) {
                text += " stored";
            } else {
                text += " begin";
                for (const auto& [key, value] : values) text += " " + encode(key) + "=" + encode(value);
            }
            line(text + "\n");
        });
    return true;
}

void StoreLog::close() {
    if (fd_ < 0) return;
    eng::Settings::getInstance().setWriteObserver(nullptr);
    ::close(fd_);
    fd_ = -1;
}

std::string StoreLog::encode(const std::string& text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (c <= ' ' || c == '=' || c == '%' || c == 0x7f) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

void StoreLog::line(const std::string& text) {
    if (failed_) return;
    // One write: the line is whole in the file the moment it returns, or not there.
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd_, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failed_ = true;
            ENG_LOGE("store", "the store log '%s' could not be written (%s): it holds nothing from frame %lu on",
                     shown(path_, 200).c_str(), n < 0 ? errnoText(errno).c_str() : "nothing written",
                     eng::Director::getInstance().getFrameCount());
            return;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}
