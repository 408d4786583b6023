/*
 * Finds audio CDs through libcdio and opens drive trays. driveVolumes tries each device libcdio
 * lists and discVolume one given source; both build the result in openedDiscVolume. Each entry
 * point installs the log handler, then holds the one mutex for all its libcdio work, so
 * openedDiscVolume takes no lock itself and must be called with it held.
 */
#include "volumes/CdioDrives.h"

#include <cdio/cdio.h>
#include <cdio/cdtext.h>
#include <cdio/logging.h>

#include <memory>
#include <mutex>

#include "log/SystemLog.h"
#include "volumes/ResolvedPath.h"
#include "volumes/VolumeName.h"

namespace platform::volumes {
namespace {

// libcdio writes its warnings to standard error by itself; only its errors reach our log.
void logLibcdio(cdio_log_level_t level, const char* message) {
    if (level >= CDIO_LOG_ERROR) NSLog("libcdio: %s", message);
}

void quietLibcdio() {
    static std::once_flag once;
    std::call_once(once, [] { cdio_log_set_handler(logLibcdio); });
}

// libcdio's drive scan reads the mount table through getmntent's one static buffer: two
// threads scanning at once (two hosts' polls) overrun each other's entries. One at a time.
std::mutex& libcdioMutex() {
    static std::mutex mutex;
    return mutex;
}

struct CdioCloser {
    void operator()(CdIo_t* cdio) const { cdio_destroy(cdio); }
};
using CdioHandle = std::unique_ptr<CdIo_t, CdioCloser>;

struct DeviceListFree {
    void operator()(char** list) const { cdio_free_device_list(list); }
};

// With first 1 and count 12 this looks at tracks 1 to 12 and stops at the first audio one, so a
// mixed-mode disc whose data track comes first still counts.
bool hasAudioTrack(CdIo_t* cdio, track_t first, track_t count) {
    for (track_t track = first; track < first + count; ++track) {
        if (cdio_get_track_format(cdio, track) == TRACK_FORMAT_AUDIO) return true;
    }
    return false;
}

// Track 0 stands for the whole disc in CD-TEXT. The title belongs to the open handle, so it is
// copied out here; a disc without one gives an empty string.
std::string albumTitle(CdIo_t* cdio) {
    cdtext_t* text = cdio_get_cdtext(cdio);
    const char* title = text ? cdtext_get_const(text, CDTEXT_FIELD_TITLE, 0) : nullptr;
    return title ? title : "";
}

std::optional<MountedVolume> openedDiscVolume(const std::string& source) {
    // With no driver named, libcdio picks one by the source, which lets an image file open like a
    // drive.
    CdioHandle cdio(cdio_open(source.c_str(), DRIVER_UNKNOWN));
    if (!cdio) return std::nullopt;
    track_t first = cdio_get_first_track_num(cdio.get());
    track_t count = cdio_get_num_tracks(cdio.get());
    if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK || count == 0) {
        return std::nullopt;  // no disc, or no table of contents
    }
    if (!hasAudioTrack(cdio.get(), first, count)) return std::nullopt;
    std::string device = resolvedPath(source);
    // The lead-out's position marks where the disc ends, so it tells apart discs with equal track
    // counts: 12 tracks from 1 ending at 200000 in /dev/sr0 give the key
    // drive:/dev/sr0:1/12/200000.
    lsn_t leadout = cdio_get_track_lsn(cdio.get(), CDIO_CDROM_LEADOUT_TRACK);
    MountedVolume volume;
    volume.source = VolumeSource::Drive;
    volume.target = device;
    volume.device = device;
    // Another disc in the same drive is another volume.
    volume.key = "drive:" + device + ":" + std::to_string(first) + "/" + std::to_string(count) +
                 "/" + std::to_string(leadout);
    volume.filesystemID = kAudioCDFileSystemID;
    volume.signature = kOpticalSignature;
    volume.name = volumeName(albumTitle(cdio.get()));
    return volume;
}

}  // namespace

std::optional<MountedVolume> discVolume(const std::string& source) {
    quietLibcdio();
    std::lock_guard lock(libcdioMutex());
    return openedDiscVolume(source);
}

std::vector<MountedVolume> driveVolumes() {
    quietLibcdio();
    std::vector<MountedVolume> volumes;
    std::lock_guard lock(libcdioMutex());
    // The list ends with a null entry and may itself be null; the loop handles both, and the list
    // is freed on return.
    std::unique_ptr<char*, DeviceListFree> devices(cdio_get_devices(DRIVER_DEVICE));
    for (char** device = devices.get(); device && *device; ++device) {
        // A drive that is empty, unreadable or holds only data is passed over without a log line.
        if (auto volume = openedDiscVolume(*device)) volumes.push_back(std::move(*volume));
    }
    return volumes;
}

// Waits for a running scan to end. Each libcdio result other than success becomes kVolumeBusy, a
// missing drive included.
VolumeStatus ejectDrive(const std::string& device) {
    quietLibcdio();
    std::lock_guard lock(libcdioMutex());
    return cdio_eject_media_drive(device.c_str()) == DRIVER_OP_SUCCESS ? kVolumeNoErr : kVolumeBusy;
}

}  // namespace platform::volumes
