/*
 * Keeps the process-wide warning handler and renders status codes as text for messages.
 */
#include "Utility/CAXException.h"

#include <atomic>
#include <cstdio>

namespace {
std::atomic<CAXException::WarningHandler> gWarningHandler{nullptr};
}

void CAXException::SetWarningHandler(WarningHandler handler) {
    gWarningHandler.store(handler);
}

void CAXException::Warning(const char* message, OSStatus error) {
    // A single load serves both the test and the call, so a concurrent change cannot put a null
    // between them.
    if (WarningHandler handler = gWarningHandler.load()) handler(message, error);
}

std::string CAXException::FormatError(OSStatus error) {
    auto code = static_cast<UInt32>(error);
    char chars[4];
    bool printable = true;
    // Goes from the highest byte down: 0x666D743F gives 'fmt?', while -50 starts with byte 0xFF
    // and comes out as -50.
    for (int i = 0; i < 4; ++i) {
        chars[i] = static_cast<char>((code >> (24 - 8 * i)) & 0xFF);
        printable = printable && chars[i] >= 0x20 && chars[i] <= 0x7E;
    }
    if (printable) return "'" + std::string(chars, 4) + "'";
    return std::to_string(error);
}
