/*
 * Answers device queries for a real burner by grabbing it briefly, reading libburn's values and
 * turning them into dictionary entries. Vendor, product and most capabilities come from the
 * earlier scan; medium, speeds and underrun protection need the drive itself. Each grab happens
 * under the library lock, and a drive that cannot be grabbed yields missing entries or a refusal,
 * not an error. Burns are handed to LibburnRecording, and only their requested speed is remembered
 * here.
 */
#include "disc/LibburnDrive.h"

#include <libburn/libburn.h>
// libburn declares its C API inside namespace burn when compiled as C++.
using namespace burn;

#include "disc/Keys.h"
#include "disc/LibburnMapping.h"
#include "disc/LibburnRecording.h"
#include "foundation/Text.h"

namespace platform::disc::libburn {
namespace {

// The drive must already be grabbed and the lock held, as status() sees to.
Dictionary mediaInfo(burn_drive* drive, int discStatus) {
    Dictionary media;
    int profile = 0;
    char name[80] = {};
    if (burn_disc_get_profile(drive, &profile, name) == 1) {
        media.set(DRDeviceMediaTypeKey, Value(String(mediaTypeForProfile(profile))));
    }
    media.set(DRDeviceMediaIsBlankKey, Value::boolean(discStatus == BURN_DISC_BLANK));
    off_t bytes = burn_disc_available_space(drive, nullptr);
    // libburn counts the space at 2048 data bytes per block, so the division gives blocks whatever
    // they will hold: 736970752 bytes are 359849 blocks. Dividing by the audio size of 2352 would
    // report too few.
    media.set(DRDeviceMediaBlocksFreeKey, Value::integer(static_cast<std::int64_t>(bytes / 2048)));
    return media;
}

void addSpeeds(Dictionary& status, burn_drive* drive, double lastSpeed) {
    int maximum = burn_drive_get_write_speed(drive);
    if (maximum > 0) {
        status.set(DRDeviceMaximumWriteSpeedKey, Value::real(maximum));
        // With a maximum of 8467, a last burn at 4234 reports 4234, while 0 (no burn yet) or 9000
        // reports 8467.
        status.set(DRDeviceCurrentWriteSpeedKey,
                   Value::real(lastSpeed > 0 && lastSpeed < maximum ? lastSpeed : maximum));
    }
    burn_speed_descriptor* list = nullptr;
    if (burn_drive_get_speedlist(drive, &list) == 1) {
        int profile = 0;
        char name[80] = {};
        // Speeds are listed per medium profile, so the loaded one is needed to pick those that
        // apply now.
        burn_disc_get_profile(drive, &profile, name);
        status.set(DRDeviceBurnSpeedsKey, Value(writeSpeedsFor(list, profile)));
        burn_drive_free_speedlist(&list);
    }
}

// What the drive announces when asked for underrun protection; missing when it cannot be
// grabbed.
std::optional<bool> canUnderrunProtect(const std::string& address) {
    // The lock is declared before the drive so that it is destroyed after it: the release at the
    // end of the scope still happens under the lock. status() and ejectMedia() rely on the same
    // order.
    auto lock = lockLibrary();
    GrabbedDrive drive(address);
    if (!drive) return std::nullopt;
    burn_write_opts* options = burn_write_opts_new(drive.get());
    if (!options) return std::nullopt;
    // The options object exists only to ask the question; no burn is started with it.
    bool capable = burn_write_opts_set_underrun_proof(options, 1) == 1;
    burn_write_opts_free(options);
    return capable;
}

}  // namespace

Dictionary LibburnDrive::info() {
    Dictionary capabilities;
    capabilities.set(DRDeviceCanWriteCDKey, Value::boolean(writesCD()));
    capabilities.set(DRDeviceCanTestWriteCDKey, Value::boolean(scanned_.testWrite));
    // This call takes the library lock itself, so info() must not hold it here, or the thread
    // would block on itself.
    if (auto underrunProof = canUnderrunProtect(scanned_.address)) {
        capabilities.set(DRDeviceCanUnderrunProtectCDKey, Value::boolean(*underrunProof));
    }
    Dictionary info;
    info.set(DRDeviceVendorNameKey, Value(fromUtf8(scanned_.vendor)));
    info.set(DRDeviceProductNameKey, Value(fromUtf8(scanned_.product)));
    info.set(DRDeviceWriteCapabilitiesKey, Value(std::move(capabilities)));
    return info;
}

Dictionary LibburnDrive::status() {
    auto lock = lockLibrary();
    Dictionary status;
    GrabbedDrive drive(scanned_.address);
    if (!drive) return status;  // busy or gone: nothing is known
    int discStatus = burn_disc_get_status(drive.get());
    if (auto state = mediaStateFor(discStatus)) {
        status.set(DRDeviceMediaStateKey, Value(String(*state)));
    }
    addSpeeds(status, drive.get(), lastSpeed_);
    // An empty or unready drive has no medium to describe, so the media entry is left out; every
    // other status gets one.
    if (discStatus != BURN_DISC_EMPTY && discStatus != BURN_DISC_UNREADY) {
        status.set(DRDeviceMediaInfoKey, Value(mediaInfo(drive.get(), discStatus)));
    }
    return status;
}

// Refuses when the drive cannot be grabbed, as while a burn holds it.
bool LibburnDrive::ejectMedia() {
    auto lock = lockLibrary();
    GrabbedDrive drive(scanned_.address);
    if (!drive) return false;
    drive.releaseAndEject();
    return true;
}

std::unique_ptr<Recording> LibburnDrive::record(std::vector<TrackRef> layout,
                                                const BurnSettings& settings) {
    // Stored as soon as a burn is requested, whatever its outcome; it is atomic because status()
    // may read it from another thread.
    lastSpeed_ = settings.requestedSpeed;
    return std::make_unique<LibburnRecording>(scanned_, std::move(layout), settings);
}

}  // namespace platform::disc::libburn
