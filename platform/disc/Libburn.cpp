/*
 * Wraps libburn's start-up, drive scan, message queue and drive grabbing. The first call of
 * started() starts the library, and both scan() and GrabbedDrive go through it before touching a
 * drive. Nothing here takes the lock itself: callers hold lockLibrary() around these calls, and
 * since the mutex is not recursive, a thread must not ask for it twice.
 */
#include "disc/Libburn.h"

#include <libburn/libburn.h>
// libburn declares its C API inside namespace burn when compiled as C++.
using namespace burn;

#include "disc/LibburnMapping.h"
#include "foundation/Text.h"

namespace platform::disc::libburn {
namespace {

std::mutex& libraryMutex() {
    static std::mutex mutex;
    return mutex;
}

class Library {
public:
    Library() {
        started_ = burn_initialize() != 0;
        if (started_) {
            char queue[] = "SORRY", print[] = "NEVER", prefix[] = "libburn: ";
            // Messages from SORRY upwards are queued for lastFailureText(), and none are printed.
            // The strings are arrays because libburn takes non-const char pointers.
            burn_msgs_set_severities(queue, print, prefix);
        }
    }
    ~Library() {
        if (started_) burn_finish();
    }
    bool started() const { return started_; }

private:
    bool started_ = false;
};

Library& library() {
    static Library instance;
    return instance;
}

// The fields have a fixed width and need not end in a zero, so the width has to travel with the
// pointer.
std::string text(const char* chars, std::size_t width) {
    return toUtf8(inquiryText(chars, width));
}

}  // namespace

std::unique_lock<std::mutex> lockLibrary() {
    return std::unique_lock(libraryMutex());
}

bool started() {
    return library().started();
}

// An empty list means no drives or no working libburn; a missing value means the scan itself was
// refused, so callers should not take it as "all drives gone".
std::optional<std::vector<ScannedDrive>> scan() {
    std::vector<ScannedDrive> drives;
    if (!started()) return drives;
    burn_drive_info* infos = nullptr;
    unsigned int count = 0;
    int done = 0;
    // A result of 0 means the scan is still under way, so the call is repeated until it reports an
    // end or an error.
    while ((done = burn_drive_scan(&infos, &count)) == 0) {
    }
    if (done < 0) return std::nullopt;
    if (!infos) return drives;
    for (unsigned int i = 0; i < count; ++i) {
        const burn_drive_info& info = infos[i];
        char address[BURN_DRIVE_ADR_LEN] = {};
        // A drive without an address is skipped, since the address is what it is grabbed by later.
        if (burn_drive_get_adr(&infos[i], address) <= 0) continue;
        ScannedDrive drive;
        drive.address = address;
        drive.vendor = text(info.vendor, sizeof info.vendor);
        drive.product = text(info.product, sizeof info.product);
        drive.writesCDR = info.write_cdr;
        drive.writesCDRW = info.write_cdrw;
        drive.testWrite = info.write_simulate;
        drive.sao = (info.sao_block_types & BURN_BLOCK_SAO) != 0;
        drives.push_back(std::move(drive));
    }
    // Scanned drives stay locked until forgotten; the devices grab them when used.
    burn_drive_info_free(infos);
    return drives;
}

// Reading empties the queue, so the last message wins and a second call gives the general text
// unless new messages have arrived.
std::string lastFailureText() {
    std::string last;
    char minimum[] = "SORRY";
    char message[BURN_MSGS_MESSAGE_LEN];
    char severity[80];
    int code = 0, osErrno = 0;
    while (burn_msgs_obtain(minimum, &code, message, &osErrno, severity) > 0) last = message;
    return last.empty() ? "The drive reported a failed burn." : last;
}

GrabbedDrive::GrabbedDrive(const std::string& address) {
    if (!started()) return;
    std::string copy = address;
    // The address is copied because libburn wants a writable string; the final 0 leaves an open
    // tray as it is. On failure drive_ stays null, which is what the bool conversion reports.
    if (burn_drive_scan_and_grab(&infos_, copy.data(), 0) == 1 && infos_) {
        drive_ = infos_[0].drive;
    }
}

GrabbedDrive::~GrabbedDrive() {
    // The drive belongs to an entry of infos_, so it is released before the list is freed.
    if (drive_) burn_drive_release(drive_, 0);
    if (infos_) burn_drive_info_free(infos_);
}

void GrabbedDrive::releaseAndEject() {
    if (drive_) burn_drive_release(drive_, 1);
    // Clearing the pointer keeps the destructor from releasing the drive a second time; the list
    // is still freed there.
    drive_ = nullptr;
}

}  // namespace platform::disc::libburn
