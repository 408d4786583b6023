#pragma once
// How libburn's answers read in the disc service's terms: drive states as burn states,
// disc states as media states, profiles as media types, speed descriptors as speeds.
#include <optional>
#include <string>
#include <string_view>

#include "disc/Dictionary.h"

namespace burn {
struct burn_speed_descriptor;
}

namespace platform::disc::libburn {

// A busy drive's state (enum burn_drive_status) as a burn state; the idle drive's
// outcome is decided by the recording (done or failed).
std::u16string_view burnStateFor(int driveStatus);

// enum burn_disc_status as a media state; missing when libburn could not tell (drive
// not grabbed).
std::optional<std::u16string_view> mediaStateFor(int discStatus);

// An MMC profile number as a media type.
std::u16string_view mediaTypeForProfile(int profile);

// The write speeds (kilobytes per second) for the loaded profile, in the drive's order,
// each once.
ValueList writeSpeedsFor(const burn::burn_speed_descriptor* list, int loadedProfile);

// Fixed-width SCSI inquiry text without its padding.
String inquiryText(const char* text, std::size_t width);

}  // namespace platform::disc::libburn
