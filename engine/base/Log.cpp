#include "engine/base/Log.h"

#ifdef __ANDROID__
#include <android/log.h>
#endif

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace eng {

namespace {

// Both live for the whole process (never destroyed), so that objects torn down at
// exit can still log. Recursive: a sink may itself log.
std::recursive_mutex& sinkMutex() {
    static auto* m = new std::recursive_mutex;
    return *m;
}

LogSink& sink() {
    static auto* s = new LogSink;
    return *s;
}

std::atomic<int> minLevel{static_cast<int>(LogLevel::Debug)};

// Formats into a string; a message longer than the stack buffer is formatted twice.
std::string format(const char* fmt, va_list args) {
    char buf[512];
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(buf, sizeof buf, fmt, copy);
    va_end(copy);
    if (n < 0) return fmt;
    if (static_cast<size_t>(n) < sizeof buf) return std::string(buf, static_cast<size_t>(n));
    std::string out(static_cast<size_t>(n), '\0');
    std::vsnprintf(out.data(), out.size() + 1, fmt, args);
    return out;
}

}  // namespace

char logLevelLetter(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return 'D';
        case LogLevel::Info: return 'I';
        case LogLevel::Warn: return 'W';
        case LogLevel::Error: return 'E';
    }
    return '?';
}

void log(LogLevel level, const char* tag, const char* fmt, ...) {
    if (static_cast<int>(level) < minLevel.load(std::memory_order_relaxed)) return;
    va_list args;
    va_start(args, fmt);
    std::string message = format(fmt ? fmt : "", args);
    va_end(args);
    std::string tagText = tag ? tag : "";

    std::lock_guard<std::recursive_mutex> lock(sinkMutex());
    if (sink()) {
        sink()(level, tagText, message);
        return;
    }
#ifdef __ANDROID__
    // A phone's stderr goes nowhere: the platform log (logcat) under the same tag.
    static const int kPriority[] = {ANDROID_LOG_DEBUG, ANDROID_LOG_INFO, ANDROID_LOG_WARN, ANDROID_LOG_ERROR};
    __android_log_write(kPriority[static_cast<int>(level)], tagText.c_str(), message.c_str());
#else
    std::fprintf(stderr, "[%c] %s: %s\n", logLevelLetter(level), tagText.c_str(), message.c_str());
#endif
}

void setLogSink(LogSink s) {
    std::lock_guard<std::recursive_mutex> lock(sinkMutex());
    sink() = std::move(s);
}

void setLogMinLevel(LogLevel level) { minLevel.store(static_cast<int>(level), std::memory_order_relaxed); }

}  // namespace eng
