#include "volumes/CddaMounts.h"

#include "volumes/VolumeName.h"
#include "volumes/Volumes.h"

namespace platform::volumes {
namespace {

constexpr std::string_view kScheme = "cdda://";

bool startsWithScheme(std::string_view uri) {
    if (uri.size() < kScheme.size()) return false;
    for (std::size_t i = 0; i < kScheme.size(); ++i) {
        char c = uri[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != kScheme[i]) return false;
    }
    return true;
}

// The drive of cdda://sr0/ is /dev/sr0; a host that is no plain device name gives none.
std::string deviceOfHost(std::string_view uri) {
    // Callers check the scheme first: substr throws when the URI is shorter than it.
    std::string_view rest = uri.substr(kScheme.size());
    std::string_view host = rest.substr(0, rest.find('/'));
    // Both dot names would pass the character test below, yet name directories.
    if (host.empty() || host == "." || host == "..") return "";
    for (char c : host) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     c == '_' || c == '-' || c == '.';
        if (!plain) return "";
    }
    return "/dev/" + std::string(host);
}

}  // namespace

std::optional<MountedVolume> cddaVolume(const MountDescription& mount) {
    if (!startsWithScheme(mount.rootUri)) return std::nullopt;
    MountedVolume volume;
    volume.source = VolumeSource::Mount;
    volume.target = mount.rootUri;
    volume.key = "mount:" + mount.rootUri;
    // The device may stay empty; the volume is returned all the same.
    volume.device = mount.unixDevice.empty() ? deviceOfHost(mount.rootUri) : mount.unixDevice;
    volume.filesystemID = kAudioCDFileSystemID;
    volume.signature = kOpticalSignature;
    volume.name = volumeName(mount.name);
    return volume;
}

}  // namespace platform::volumes
