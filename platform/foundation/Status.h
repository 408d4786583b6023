#pragma once
// Statuses and four-character codes shared by the platform services. A status is 0 for
// success, a small negative number for the common failures below, or a service's own
// code; many codes are four characters spelled as one big-endian number.
#include <cstdint>

using OSStatus = std::int32_t;

// 'abcd' as the big-endian number its four characters spell.
constexpr std::uint32_t fourCharCode(const char (&code)[5]) {
    return (std::uint32_t(static_cast<unsigned char>(code[0])) << 24) |
           (std::uint32_t(static_cast<unsigned char>(code[1])) << 16) |
           (std::uint32_t(static_cast<unsigned char>(code[2])) << 8) |
           std::uint32_t(static_cast<unsigned char>(code[3]));
}

constexpr OSStatus noErr = 0;
constexpr OSStatus ioErr = -36;             // any other I/O failure
constexpr OSStatus eofErr = -39;            // the end of the data
constexpr OSStatus fnfErr = -43;            // no such file or folder
constexpr OSStatus paramErr = -50;          // bad argument
constexpr OSStatus permErr = -54;           // not allowed
constexpr OSStatus memFullErr = -108;       // out of memory
constexpr OSStatus userCanceledErr = -128;  // stopped on request
