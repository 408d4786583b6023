#pragma once
// What an ALAC packet's own header says of its length: a packet of fewer frames than the
// stream's packets (its last) carries its frame count.
#include <cstddef>
#include <cstdint>
#include <optional>

namespace alac {

// The frames of a partial packet; none for a full one or bytes too short for a header.
std::optional<std::uint32_t> partialFrames(const std::uint8_t* packet, std::size_t size);

}  // namespace alac
