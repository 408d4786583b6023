#pragma once
// The CUE sheet of an audio image: one BINARY file of raw 2352-byte sectors, one AUDIO
// track per layout track, the first with the usual 2-second pre-gap (not in the file).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::disc {

class CueSheet {
public:
    // binName: the image file's name as the sheet refers to it (beside the sheet).
    explicit CueSheet(std::string binName) : binName_(std::move(binName)) {}

    // Whether a file name can be written into a sheet at all (no quote, no line break).
    static bool canName(const std::string& fileName);

    void addTrack(std::uint64_t startBlock) { starts_.push_back(startBlock); }
    std::string text() const;

    // "mm:ss:ff" with 75 frames a second.
    static std::string msf(std::uint64_t block);

private:
    std::string binName_;
    std::vector<std::uint64_t> starts_;
};

}  // namespace platform::disc
