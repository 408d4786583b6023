/*
 * Presents the CUE sheets listed in an environment variable as disc volumes. imageVolumes reads
 * the list anew on each call, drops ejected and repeated paths, and turns each sheet that parses
 * and has its data files into a volume. ejectImage changes no file: it adds the path to a set in
 * memory that later scans leave out. Nothing takes a path out again, so an ejected image stays
 * away until the process ends.
 */
#include "volumes/ImageVolumes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>

#include "log/SystemLog.h"
#include "volumes/CueSheetReader.h"
#include "volumes/ResolvedPath.h"
#include "volumes/VolumeName.h"

namespace platform::volumes {
namespace {

constexpr std::string_view kSetting = "MELOTRAX_AUDIO_CD_IMAGES";
// A sheet is a few kilobytes; anything this big is not one (an image listed by mistake).
constexpr off_t kMaxSheetBytes = 1 << 20;

// Guards the set below. It is not recursive, so isDetached must not be called while it is held.
std::mutex detachedMutex;
std::set<std::string>& detached() {
    static std::set<std::string> paths;
    return paths;
}

bool isDetached(const std::string& path) {
    std::lock_guard lock(detachedMutex);
    return detached().count(path) != 0;
}

// Splits the setting at colons and skips empty parts: /a.cue::/b.cue gives two paths. A path that
// itself contains a colon cannot be listed. An unset variable gives an empty list.
std::vector<std::string> attachedPaths() {
    std::vector<std::string> paths;
    const char* setting = std::getenv(std::string(kSetting).c_str());
    if (!setting) return paths;
    std::string_view list = setting;
    while (!list.empty()) {
        std::size_t colon = list.find(':');
        std::string_view path = list.substr(0, colon);
        list.remove_prefix(colon == std::string_view::npos ? list.size() : colon + 1);
        if (!path.empty()) paths.emplace_back(path);
    }
    return paths;
}

// A descriptor closed with its scope.
class OpenFile {
public:
    explicit OpenFile(const std::string& path)
        // Non-blocking: opening a FIFO listed by mistake must not wait for a writer.
        : fd_(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {}
    ~OpenFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// Reads a whole file of at most 1 MiB. Type and size are taken from the open descriptor, not the
// path, so they describe the very file that is read even if the path is replaced meanwhile.
std::optional<std::string> readRegularFile(const std::string& path, std::string* problem) {
    OpenFile file(path);
    if (file.fd() < 0) {
        *problem = "cannot open it";
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(file.fd(), &info) != 0 || !S_ISREG(info.st_mode)) {
        *problem = "not a regular file";
        return std::nullopt;
    }
    // Checked before the buffer is allocated, so a disc image listed by mistake costs no memory;
    // exactly 1048576 bytes still pass.
    if (info.st_size > kMaxSheetBytes) {
        *problem = "not a CUE sheet (too large)";
        return std::nullopt;
    }
    std::string text(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t done = 0;
    while (done < text.size()) {
        // A read may return fewer bytes than asked, so it goes on from where it stopped. An
        // interrupted read is tried again; the end of the file or another error ends the loop.
        ssize_t n = ::read(file.fd(), text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    text.resize(done);  // a file cut short since fstat reads as what it holds now
    return text;
}

// The first data file the sheet names that is not a regular file beside it (or where an
// absolute name points); nothing when all are there.
std::optional<std::string> missingDataFile(const std::string& sheetPath,
                                           const CueSheetInfo& sheet) {
    std::filesystem::path folder = std::filesystem::path(sheetPath).parent_path();
    for (const std::string& name : sheet.files) {
        std::filesystem::path file(name);
        // For /music/a.cue the name a.bin means /music/a.bin, whatever the working directory.
        if (file.is_relative()) file = folder / file;
        std::error_code error;
        // The error_code form does not throw; a file that cannot be examined counts as missing.
        if (!std::filesystem::is_regular_file(file, error)) return name;
    }
    return std::nullopt;
}

// Both steps write the reason through problem, so it must not be null here. Data files are looked
// for only once the sheet has parsed.
std::optional<CueSheetInfo> readSheetFile(const std::string& path, std::string* problem) {
    std::optional<std::string> text = readRegularFile(path, problem);
    if (!text) return std::nullopt;
    std::optional<CueSheetInfo> sheet = readCueSheet(*text, problem);
    if (!sheet) return std::nullopt;
    if (std::optional<std::string> missing = missingDataFile(path, *sheet)) {
        *problem = "its data file \"" + *missing + "\" is missing";
        return std::nullopt;
    }
    return sheet;
}

MountedVolume volumeOf(const std::string& path, const CueSheetInfo& sheet) {
    MountedVolume volume;
    volume.source = VolumeSource::Image;
    volume.target = path;
    // The path alone makes the key, so an edited sheet remains the same volume, unlike a changed
    // disc in a drive.
    volume.key = "image:" + path;
    volume.filesystemID = sheet.isAudioCD() ? kAudioCDFileSystemID : kDataCDFileSystemID;
    volume.signature = kOpticalSignature;
    // A sheet without a title hands over an empty one, with a fallback name that depends on the
    // disc's kind.
    volume.name = volumeName(sheet.title.value_or(""), sheet.isAudioCD() ? kAudioCDName : u"CD");
    return volume;
}

}  // namespace

std::vector<MountedVolume> imageVolumes() {
    std::vector<MountedVolume> volumes;
    std::set<std::string> listed;
    for (const std::string& given : attachedPaths()) {
        std::string path = resolvedPath(given);
        // The path is noted as listed before its sheet is read, so one listed twice is shown, or
        // warned about, once per scan.
        if (isDetached(path) || !listed.insert(path).second) continue;
        std::string problem;
        std::optional<CueSheetInfo> sheet = readSheetFile(path, &problem);
        if (!sheet) {
            // A bad sheet costs only its own volume; the others are still returned.
            NSLog("warning: audio-CD image %s skipped: %s", given, problem);
            continue;
        }
        volumes.push_back(volumeOf(path, *sheet));
    }
    return volumes;
}

// Takes the path as a volume's target gives it, because the set is compared with resolved paths. A
// second eject of the same image gives kVolumeNotFound.
VolumeStatus ejectImage(const std::string& sheetPath) {
    if (isDetached(sheetPath)) return kVolumeNotFound;
    std::string problem;
    // The sheet is read again: a lock added or lifted since the scan counts.
    std::optional<CueSheetInfo> sheet = readSheetFile(sheetPath, &problem);
    // Only a sheet that reads well and is locked refuses. One that has become unreadable or lost a
    // data file is ejected all the same.
    if (sheet && sheet->locked) return kVolumeBusy;
    std::lock_guard lock(detachedMutex);
    detached().insert(sheetPath);
    return kVolumeNoErr;
}

}  // namespace platform::volumes
