/*
 * Names the entries of the dictionaries that devices and recordings hand out, together with the
 * strings and numbers stored in them. Keys are narrow strings, while state and media type values
 * are UTF-16, matching the String they are wrapped in. ImageRecorder and LibburnDrive fill the
 * same device keys, so a reader can treat both alike, but it must allow for missing entries.
 * Changing the text of a constant changes what is stored and looked up, not just its name in the
 * code.
 */
#pragma once
// Keys of the disc service's dictionaries and the string constants its values take.
// States are compared as strings, by value.
#include <string_view>

namespace platform::disc {

// Device info.
inline constexpr std::string_view DRDeviceVendorNameKey = "DRDeviceVendorNameKey";
inline constexpr std::string_view DRDeviceProductNameKey = "DRDeviceProductNameKey";
inline constexpr std::string_view DRDeviceWriteCapabilitiesKey = "DRDeviceWriteCapabilitiesKey";
inline constexpr std::string_view DRDeviceCanWriteCDKey = "DRDeviceCanWriteCDKey";
// Always true for the image recorder; for a libburn drive it comes from the scan.
inline constexpr std::string_view DRDeviceCanTestWriteCDKey = "DRDeviceCanTestWriteCDKey";
// Left out when a libburn drive cannot be grabbed for the question, so absence means unknown, not
// false.
inline constexpr std::string_view DRDeviceCanUnderrunProtectCDKey =
    "DRDeviceCanUnderrunProtectCDKey";

// Device status.
inline constexpr std::string_view DRDeviceMaximumWriteSpeedKey = "DRDeviceMaximumWriteSpeedKey";
// For a libburn drive this is the speed the last burn asked for if that lies below the maximum,
// otherwise the maximum. The image recorder gives its maximum.
inline constexpr std::string_view DRDeviceCurrentWriteSpeedKey = "DRDeviceCurrentWriteSpeedKey";
// A list of real numbers in kilobytes per second, the unit of the two speeds above.
inline constexpr std::string_view DRDeviceBurnSpeedsKey = "DRDeviceBurnSpeedsKey";
// Missing when a libburn drive is busy or gone, or when its disc status has no counterpart here.
inline constexpr std::string_view DRDeviceMediaStateKey = "DRDeviceMediaStateKey";
// Holds a nested dictionary with the three media entries that follow; absent when the drive is
// empty or the disc is not ready yet.
inline constexpr std::string_view DRDeviceMediaInfoKey = "DRDeviceMediaInfoKey";
inline constexpr std::string_view DRDeviceMediaTypeKey = "DRDeviceMediaTypeKey";
inline constexpr std::string_view DRDeviceMediaIsBlankKey = "DRDeviceMediaIsBlankKey";
// An integer count of blocks, not bytes; the image recorder reports 359849.
inline constexpr std::string_view DRDeviceMediaBlocksFreeKey = "DRDeviceMediaBlocksFreeKey";

// Says only that a disc is in the drive. Full and unsuitable discs count too, so the blank flag
// and free blocks must be read as well.
inline constexpr std::u16string_view DRDeviceMediaStateMediaPresent =
    u"DRDeviceMediaStateMediaPresent";
inline constexpr std::u16string_view DRDeviceMediaStateNone = u"DRDeviceMediaStateNone";
inline constexpr std::u16string_view DRDeviceMediaStateInTransition =
    u"DRDeviceMediaStateInTransition";

inline constexpr std::u16string_view DRDeviceMediaTypeCDROM = u"DRDeviceMediaTypeCDROM";
inline constexpr std::u16string_view DRDeviceMediaTypeCDR = u"DRDeviceMediaTypeCDR";
inline constexpr std::u16string_view DRDeviceMediaTypeCDRW = u"DRDeviceMediaTypeCDRW";
inline constexpr std::u16string_view DRDeviceMediaTypeDVDROM = u"DRDeviceMediaTypeDVDROM";
inline constexpr std::u16string_view DRDeviceMediaTypeDVDR = u"DRDeviceMediaTypeDVDR";
inline constexpr std::u16string_view DRDeviceMediaTypeDVDRW = u"DRDeviceMediaTypeDVDRW";
inline constexpr std::u16string_view DRDeviceMediaTypeDVDRAM = u"DRDeviceMediaTypeDVDRAM";
inline constexpr std::u16string_view DRDeviceMediaTypeDVDPlusR = u"DRDeviceMediaTypeDVDPlusR";
inline constexpr std::u16string_view DRDeviceMediaTypeDVDPlusRW = u"DRDeviceMediaTypeDVDPlusRW";
inline constexpr std::u16string_view DRDeviceMediaTypeBDR = u"DRDeviceMediaTypeBDR";
inline constexpr std::u16string_view DRDeviceMediaTypeBDRE = u"DRDeviceMediaTypeBDRE";
// Stands for any profile number the mapping does not list.
inline constexpr std::u16string_view DRDeviceMediaTypeUnknown = u"DRDeviceMediaTypeUnknown";

// Burn properties.
inline constexpr std::string_view DRBurnUnderrunProtectionKey = "DRBurnUnderrunProtectionKey";
inline constexpr std::string_view DRBurnRequestedSpeedKey = "DRBurnRequestedSpeedKey";
inline constexpr std::string_view DRBurnTestingKey = "DRBurnTestingKey";
inline constexpr std::string_view DRBurnVerifyDiscKey = "DRBurnVerifyDiscKey";

// Track properties.
inline constexpr std::string_view DRTrackLengthKey = "DRTrackLengthKey";
inline constexpr std::string_view DRBlockSizeKey = "DRBlockSizeKey";
inline constexpr std::string_view DRBlockTypeKey = "DRBlockTypeKey";
inline constexpr std::string_view DRDataFormKey = "DRDataFormKey";
inline constexpr std::string_view DRTrackModeKey = "DRTrackModeKey";
inline constexpr std::string_view DRSessionFormatKey = "DRSessionFormatKey";

// Burn status.
inline constexpr std::string_view DRStatusStateKey = "DRStatusStateKey";
inline constexpr std::string_view DRErrorStatusKey = "DRErrorStatusKey";
inline constexpr std::string_view DRErrorStatusErrorStringKey = "DRErrorStatusErrorStringKey";
inline constexpr std::string_view DRStatusCurrentTrackKey = "DRStatusCurrentTrackKey";

inline constexpr std::u16string_view DRStatusStateNone = u"DRStatusStateNone";
inline constexpr std::u16string_view DRStatusStatePreparing = u"DRStatusStatePreparing";
inline constexpr std::u16string_view DRStatusStateSessionOpen = u"DRStatusStateSessionOpen";
// An image burn goes from session open straight to track write; this state and the track close
// state come from the libburn mapping.
inline constexpr std::u16string_view DRStatusStateTrackOpen = u"DRStatusStateTrackOpen";
inline constexpr std::u16string_view DRStatusStateTrackWrite = u"DRStatusStateTrackWrite";
inline constexpr std::u16string_view DRStatusStateTrackClose = u"DRStatusStateTrackClose";
inline constexpr std::u16string_view DRStatusStateSessionClose = u"DRStatusStateSessionClose";
inline constexpr std::u16string_view DRStatusStateFinishing = u"DRStatusStateFinishing";
inline constexpr std::u16string_view DRStatusStateDone = u"DRStatusStateDone";
inline constexpr std::u16string_view DRStatusStateFailed = u"DRStatusStateFailed";

// CD audio: 2352 bytes a block, 75 blocks a second.
inline constexpr unsigned kAudioBlockSize = 2352;
// Follows from the block size: 75 blocks of 2352 bytes are 176400 bytes a second.
inline constexpr double kCD1xSpeed = 176.4;  // kilobytes (1000 bytes) per second

}  // namespace platform::disc
