/*
 * Translates libburn's numbers and fixed-width texts into the strings and lists the disc service
 * uses. The functions keep no state and call no drive, so they need neither the library lock nor a
 * grabbed drive. Values without a counterpart are handled in each function's own way: a fallback
 * state, a missing result, an unknown type or a skipped entry.
 */
#include "disc/LibburnMapping.h"

#include <libburn/libburn.h>
// libburn declares its C API inside namespace burn when compiled as C++.
using namespace burn;

#include <algorithm>
#include <cstring>

#include "disc/Keys.h"
#include "foundation/Text.h"

namespace platform::disc::libburn {

// Never yields done or failed: idle and unlisted statuses fall back to preparing, so the end of a
// burn has to be recognised by other means.
std::u16string_view burnStateFor(int driveStatus) {
    switch (driveStatus) {
        case BURN_DRIVE_SPAWNING:
        case BURN_DRIVE_GRABBING:
            return DRStatusStatePreparing;
        case BURN_DRIVE_WRITING_LEADIN:
            return DRStatusStateSessionOpen;
        case BURN_DRIVE_WRITING_PREGAP:
            return DRStatusStateTrackOpen;
        case BURN_DRIVE_WRITING:
        case BURN_DRIVE_WRITING_SYNC:
            return DRStatusStateTrackWrite;
        case BURN_DRIVE_CLOSING_TRACK:
            return DRStatusStateTrackClose;
        case BURN_DRIVE_WRITING_LEADOUT:
        case BURN_DRIVE_CLOSING_SESSION:
            return DRStatusStateSessionClose;
        default:
            return DRStatusStatePreparing;
    }
}

std::optional<std::u16string_view> mediaStateFor(int discStatus) {
    switch (discStatus) {
        case BURN_DISC_EMPTY:
            return DRDeviceMediaStateNone;
        case BURN_DISC_UNREADY:
            return DRDeviceMediaStateInTransition;
        case BURN_DISC_BLANK:
        case BURN_DISC_APPENDABLE:
        case BURN_DISC_FULL:
        // An unsuitable disc is still a disc in the tray, so it counts as present and not as an
        // empty drive.
        case BURN_DISC_UNSUITABLE:
            return DRDeviceMediaStateMediaPresent;
        default:
            // The missing result lets the caller leave out the state entry instead of reporting a
            // wrong one.
            return std::nullopt;
    }
}

// The numbers are the profile codes drives report for the loaded medium. Where several codes are
// variants of one kind of disc, such as 0x11 and 0x15, they share a type, so the variant cannot be
// told from the result.
std::u16string_view mediaTypeForProfile(int profile) {
    switch (profile) {
        case 0x08:
            return DRDeviceMediaTypeCDROM;
        case 0x09:
            return DRDeviceMediaTypeCDR;
        case 0x0a:
            return DRDeviceMediaTypeCDRW;
        case 0x10:
            return DRDeviceMediaTypeDVDROM;
        case 0x11:
        case 0x15:
            return DRDeviceMediaTypeDVDR;
        case 0x12:
            return DRDeviceMediaTypeDVDRAM;
        case 0x13:
        case 0x14:
            return DRDeviceMediaTypeDVDRW;
        case 0x1a:
            return DRDeviceMediaTypeDVDPlusRW;
        case 0x1b:
        case 0x2b:
            return DRDeviceMediaTypeDVDPlusR;
        case 0x41:
        case 0x42:
            return DRDeviceMediaTypeBDR;
        case 0x43:
            return DRDeviceMediaTypeBDRE;
        default:
            return DRDeviceMediaTypeUnknown;
    }
}

// Keeps the list's order and drops repeats, comparing by speed alone: 7056, 4234, 7056 becomes
// 7056, 4234. Entries for other profiles or without a positive write speed are skipped, and a null
// list gives an empty result.
ValueList writeSpeedsFor(const burn_speed_descriptor* list, int loadedProfile) {
    std::vector<int> seen;
    ValueList speeds;
    for (const burn_speed_descriptor* d = list; d; d = d->next) {
        if (d->write_speed <= 0 || d->profile_loaded != loadedProfile) continue;
        if (std::find(seen.begin(), seen.end(), d->write_speed) != seen.end()) continue;
        seen.push_back(d->write_speed);
        speeds.push_back(Value::real(d->write_speed));
    }
    return speeds;
}

String inquiryText(const char* text, std::size_t width) {
    // The search for the end stops at the field's width, so a field filled to its last character
    // is never read past. Trailing padding is then cut: "ABCD" followed by four spaces in a field
    // of 8 gives "ABCD", and a field of spaces gives an empty text. Leading and inner spaces stay.
    std::size_t length = strnlen(text, width);
    while (length > 0 && text[length - 1] == ' ') --length;
    return fromUtf8(std::string_view(text, length));
}

}  // namespace platform::disc::libburn
