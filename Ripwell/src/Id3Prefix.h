#pragma once
// Puts a tag header in front of a finished file: header and file go into
// "<target>.tmp", which then takes the target's place. A failed read or write leaves the
// target as it was and removes the temporary file.
#include <cstddef>
#include <cstdint>

// 0 on success, else the errno of the failed step.
int PrependHeader(const char* targetPath, const std::uint8_t* header, std::size_t headerLength);
