#pragma once
// The file manager's volume scan and eject: mounted volumes numbered from index 1, each
// with a reference number that stays the same for as long as the volume stays.
//
// Behind it, in index order: optical drives holding a disc with audio tracks (libcdio),
// the desktop's audio-CD mounts (GIO's volume monitor, cdda://), and the audio-CD images
// of the platform setting MELOTRAX_AUDIO_CD_IMAGES=<sheet.cue>[:<sheet.cue>...].
#include <cstddef>
#include <cstdint>

using VolumeRefNum = std::int16_t;  // always negative for a mounted volume
using VolumeStatus = std::int16_t;

inline constexpr VolumeStatus kVolumeNoErr = 0;
inline constexpr VolumeStatus kVolumeNotFound = -35;  // no volume at this index or number
inline constexpr VolumeStatus kVolumeBusy = -47;      // the volume refused to go
inline constexpr VolumeStatus kVolumeParamErr = -50;

// The information selector for the file-system items.
inline constexpr std::uint32_t kVolumeInfoFileSystem = 0x4000;

// What the audio-CD file system reports as file-system ID ('JH').
inline constexpr std::uint16_t kAudioCDFileSystemID = 0x4A48;

inline constexpr std::size_t kVolumeNameMaxUnits = 255;

struct VolumeFileSystemInfo {
    std::uint16_t filesystemID;
    std::uint16_t signature;
};

struct VolumeName {
    std::uint16_t length;  // in UTF-16 code units
    char16_t unicode[kVolumeNameMaxUnits];
};

// The volume at a 1-based index (volume must be 0): its reference number, and with
// kVolumeInfoFileSystem its file-system items; name may be null. kVolumeNotFound once
// the index passes the last volume. Index 1 takes a fresh look at what is mounted; the
// later indexes of the same thread keep to that look, so an eject during a scan does
// not shift the volumes after it.
VolumeStatus FSGetVolumeInfo(VolumeRefNum volume, std::uint32_t index, VolumeRefNum* actualVolume,
                             std::uint32_t whichInfo, VolumeFileSystemInfo* info, VolumeName* name);

// Unmounts and ejects the volume (no options are defined; pass 0). kVolumeNoErr on success.
VolumeStatus FSEjectVolumeSync(VolumeRefNum volume, std::uint32_t options);
