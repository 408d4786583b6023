#include "volumes/ImageVolumes.h"

#include <cstdlib>
#include <fstream>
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
constexpr std::streamoff kMaxSheetBytes = 1 << 20;

std::mutex detachedMutex;
std::set<std::string>& detached() {
    static std::set<std::string> paths;
    return paths;
}

bool isDetached(const std::string& path) {
    std::lock_guard lock(detachedMutex);
    return detached().count(path) != 0;
}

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

std::optional<CueSheetInfo> readSheetFile(const std::string& path, std::string* problem) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *problem = "cannot open it";
        return std::nullopt;
    }
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    if (size < 0 || size > kMaxSheetBytes) {
        *problem = "not a CUE sheet (too large or unreadable)";
        return std::nullopt;
    }
    in.seekg(0);
    std::string text(static_cast<std::size_t>(size), '\0');
    if (!in.read(text.data(), size)) {
        *problem = "cannot read it";
        return std::nullopt;
    }
    return readCueSheet(text, problem);
}

MountedVolume volumeOf(const std::string& path, const CueSheetInfo& sheet) {
    MountedVolume volume;
    volume.source = VolumeSource::Image;
    volume.target = path;
    volume.key = "image:" + path;
    volume.filesystemID = sheet.isAudioCD() ? kAudioCDFileSystemID : kDataCDFileSystemID;
    volume.signature = kOpticalSignature;
    volume.name = volumeName(sheet.title.value_or(""), sheet.isAudioCD() ? kAudioCDName : u"CD");
    return volume;
}

}  // namespace

std::vector<MountedVolume> imageVolumes() {
    std::vector<MountedVolume> volumes;
    std::set<std::string> listed;
    for (const std::string& given : attachedPaths()) {
        std::string path = resolvedPath(given);
        if (isDetached(path) || !listed.insert(path).second) continue;
        std::string problem;
        std::optional<CueSheetInfo> sheet = readSheetFile(path, &problem);
        if (!sheet) {
            NSLog("warning: audio-CD image %s skipped: %s", given, problem);
            continue;
        }
        volumes.push_back(volumeOf(path, *sheet));
    }
    return volumes;
}

VolumeStatus ejectImage(const std::string& sheetPath) {
    if (isDetached(sheetPath)) return kVolumeNotFound;
    std::string problem;
    // The sheet is read again: a lock added or lifted since the scan counts.
    std::optional<CueSheetInfo> sheet = readSheetFile(sheetPath, &problem);
    if (sheet && sheet->locked) return kVolumeBusy;
    std::lock_guard lock(detachedMutex);
    detached().insert(sheetPath);
    return kVolumeNoErr;
}

}  // namespace platform::volumes
