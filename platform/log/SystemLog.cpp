/*
 * Builds a log line in memory, from prefix, space, text and newline, then pushes it to standard
 * error; no state is shared between calls.
 */
#include "log/SystemLog.h"

#include <errno.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>

namespace platform::log {

std::string linePrefix() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t seconds = system_clock::to_time_t(now);
    // The part below one second: 1700000000042 ms since the epoch leaves 42, printed as "042".
    auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    char prefix[160];
    std::snprintf(prefix, sizeof prefix, "%s.%03d %s[%d:%ld]", stamp, static_cast<int>(millis),
                  program_invocation_short_name, static_cast<int>(getpid()),
                  static_cast<long>(syscall(SYS_gettid)));
    return prefix;
}

void writeLine(std::string_view text) {
    std::string line = linePrefix();
    line += ' ';
    line += text;
    // Text that already ends in a newline gets no second one.
    if (line.empty() || line.back() != '\n') line += '\n';
    const char* p = line.data();
    std::size_t left = line.size();
    // After a short write the rest follows: 30 of 50 bytes written leaves 20. An interrupted call
    // is retried; another error drops the remainder silently.
    while (left > 0) {
        ssize_t n = ::write(STDERR_FILENO, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

}  // namespace platform::log
