/*
 * Builds the sheet's text from the image name and the start blocks in the order they were added;
 * the name goes in unescaped, so canName has to be asked beforehand.
 */
#include "disc/CueSheet.h"

#include <cstdio>

namespace platform::disc {

bool CueSheet::canName(const std::string& fileName) {
    return !fileName.empty() && fileName.find_first_of("\"\r\n") == std::string::npos;
}

// Block 10000 gives 02:13:25: 2 whole minutes of 4500 blocks, then 13 seconds and 25 frames.
std::string CueSheet::msf(std::uint64_t block) {
    char text[32];
    std::snprintf(text, sizeof text, "%02llu:%02llu:%02llu",
                  static_cast<unsigned long long>(block / (75 * 60)),
                  static_cast<unsigned long long>(block / 75 % 60),
                  static_cast<unsigned long long>(block % 75));
    return text;
}

std::string CueSheet::text() const {
    std::string text = "FILE \"" + binName_ + "\" BINARY\n";
    for (std::size_t i = 0; i < starts_.size(); ++i) {
        char line[48];
        std::snprintf(line, sizeof line, "  TRACK %02zu AUDIO\n", i + 1);
        text += line;
        if (i == 0) text += "    PREGAP 00:02:00\n";
        text += "    INDEX 01 " + msf(starts_[i]) + "\n";
    }
    return text;
}

}  // namespace platform::disc
