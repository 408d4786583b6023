#pragma once
// The system log: one line per call on standard error, prefixed
// "YYYY-MM-DD HH:MM:SS.mmm <process>[<pid>:<tid>] ".
#include <string_view>

#include "log/Format.h"

namespace platform::log {

// Writes the prefixed line with a single write(2), so lines of threads never mix.
void writeLine(std::string_view text);

// The prefix for the current moment and thread, without the trailing space.
std::string linePrefix();

}  // namespace platform::log

template <typename... Args>
void NSLog(const char* format, const Args&... args) {
    platform::log::writeLine(platform::log::format(format, args...));
}
