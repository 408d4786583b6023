#pragma once
// libburn as one process-wide library: started on first use, its calls serialised, its
// messages queued (not printed) so failures can be reported as texts.
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace burn {
struct burn_drive;
struct burn_drive_info;
}  // namespace burn

namespace platform::disc::libburn {

// Held around every libburn call that touches the drive list or a drive's state.
std::unique_lock<std::mutex> lockLibrary();

// False when libburn could not start; then there are no drives.
bool started();

// What a scan tells of one drive; the drive itself is let go after the scan.
struct ScannedDrive {
    std::string address;
    std::string vendor, product;
    bool writesCDR = false, writesCDRW = false, testWrite = false, sao = false;
};

// The drives libburn finds now, with the library locked; nothing when libburn refuses to
// scan (it does while one of its drives is grabbed, as during a burn).
std::optional<std::vector<ScannedDrive>> scan();

// The most recent queued failure text, or a general one.
std::string lastFailureText();

// One drive grabbed for the owner's lifetime (released, without eject, at the end).
class GrabbedDrive {
public:
    explicit GrabbedDrive(const std::string& address);
    ~GrabbedDrive();
    GrabbedDrive(const GrabbedDrive&) = delete;
    GrabbedDrive& operator=(const GrabbedDrive&) = delete;

    burn::burn_drive* get() const { return drive_; }
    explicit operator bool() const { return drive_ != nullptr; }
    // Releases with the tray opened.
    void releaseAndEject();

private:
    burn::burn_drive_info* infos_ = nullptr;
    burn::burn_drive* drive_ = nullptr;
};

}  // namespace platform::disc::libburn
