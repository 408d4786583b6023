#pragma once
// What a CUE sheet says about its disc, read from the sheet's bytes: the disc-level
// TITLE, each track's kind, the data files it names, and whether a "REM LOCKED" line pins
// the disc in place.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::volumes {

enum class CueTrackKind { Audio, Data };

struct CueSheetInfo {
    std::optional<std::string> title;  // the bytes of the sheet (UTF-8), quotes removed
    std::vector<CueTrackKind> tracks;
    std::vector<std::string> files;  // each FILE line's name, as the sheet gives it
    bool locked = false;

    // An audio CD starts with an audio track; a data track first makes a data CD.
    bool isAudioCD() const { return !tracks.empty() && tracks.front() == CueTrackKind::Audio; }
};

// Missing when the text is not a sheet with at least one well-formed TRACK line;
// *problem (when given) then says why.
std::optional<CueSheetInfo> readCueSheet(std::string_view text, std::string* problem = nullptr);

}  // namespace platform::volumes
