// The debug log: a level, a tag and a message per line. Tests install a sink to capture it.
// The default sink writes "[D] tag: message" lines to stderr. Safe to call from any thread.
#pragma once

#include <functional>
#include <string>

namespace eng {

enum class LogLevel { Debug, Info, Warn, Error };

using LogSink = std::function<void(LogLevel, const std::string& tag, const std::string& message)>;

void log(LogLevel level, const char* tag, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
void setLogSink(LogSink sink);       // nullptr restores the default (stderr)
void setLogMinLevel(LogLevel level); // lines below it are dropped (default Debug)
char logLevelLetter(LogLevel level); // 'D', 'I', 'W', 'E'

}  // namespace eng

#define ENG_LOGD(tag, ...) ::eng::log(::eng::LogLevel::Debug, tag, __VA_ARGS__)
#define ENG_LOGI(tag, ...) ::eng::log(::eng::LogLevel::Info, tag, __VA_ARGS__)
#define ENG_LOGW(tag, ...) ::eng::log(::eng::LogLevel::Warn, tag, __VA_ARGS__)
#define ENG_LOGE(tag, ...) ::eng::log(::eng::LogLevel::Error, tag, __VA_ARGS__)
