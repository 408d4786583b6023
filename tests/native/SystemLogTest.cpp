/*
 * Checks the lines NSLog writes by pointing the standard error descriptor at a temporary file
 * during the calls, then reading that file back.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <regex>
#include <string>

#include "log/SystemLog.h"

namespace {

// Runs fn with standard error redirected to a temporary file; what was written.
template <typename Fn>
std::string captureStderr(Fn fn) {
    std::FILE* file = std::tmpfile();
    // This duplicate keeps the original stream open, so that it can be put back after fn.
    int saved = dup(STDERR_FILENO);
    dup2(fileno(file), STDERR_FILENO);
    fn();
    dup2(saved, STDERR_FILENO);
    close(saved);
    std::string text;
    // Duplicated descriptors share one file offset, which the writes left at the end.
    std::rewind(file);
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, file)) > 0;) text.append(buf, n);
    std::fclose(file);
    return text;
}

TEST(SystemLog, OneLinePerCallWithTimeProcessAndThread) {
    std::string text = captureStderr([] {
        NSLog("max write speed: %i", 7056);
        NSLog("already ends\n");
    });
    std::regex line(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} [^ \[]+\[\d+:\d+\] )");
    // With no line break at all, npos + 1 wraps to 0, first is empty and the search below fails.
    auto first = text.substr(0, text.find('\n') + 1);
    EXPECT_TRUE(std::regex_search(first, line)) << first;
    EXPECT_NE(first.find("] max write speed: 7056\n"), std::string::npos) << first;
    EXPECT_NE(text.find("] already ends\n"), std::string::npos);
    EXPECT_EQ(text.find("\n\n"), std::string::npos) << "no doubled line break";
    auto pidTid = "[" + std::to_string(getpid()) + ":";
    EXPECT_NE(first.find(pidTid), std::string::npos);
}

}  // namespace
