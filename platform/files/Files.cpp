/*
 * Turns paths into references and deletes what they name, with errno mapped to platform statuses
 * by statusFromErrno().
 */
#include "files/Files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

OSStatus statusFromErrno(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return fnfErr;
        case EACCES:
        case EPERM:
        case EROFS:
            return permErr;
        case ENAMETOOLONG:
        case EINVAL:
            return paramErr;
        default:
            return ioErr;
    }
}

}  // namespace

OSStatus FSPathMakeRef(const char* path, FSRef* outRef, bool* outIsDirectory) {
    if (!path || !outRef) return paramErr;
    struct stat info {};
    // stat() follows symbolic links, so a link whose target is gone gives fnfErr.
    if (::stat(path, &info) != 0) return statusFromErrno(errno);
    outRef->path = path;
    if (outIsDirectory) *outIsDirectory = S_ISDIR(info.st_mode);
    return noErr;
}

OSStatus FSDeleteObject(const FSRef* ref) {
    if (!ref) return paramErr;
    return std::remove(ref->path.c_str()) == 0 ? noErr : statusFromErrno(errno);
}

OSStatus FSPathMakeParentRef(const char* path, FSRef* outParent, std::string* outName) {
    if (!path || !outParent || !outName) return paramErr;
    std::string full(path);
    while (full.size() > 1 && full.back() == '/') full.pop_back();
    auto slash = full.rfind('/');
    // "/a/b" gives "/a" and "b", "/a" gives "/" and "a", and a bare "b" gives "." and "b".
    std::string parent = slash == std::string::npos ? "." : full.substr(0, slash == 0 ? 1 : slash);
    std::string name = slash == std::string::npos ? full : full.substr(slash + 1);
    // An empty path and "/" have no last component and end here.
    if (name.empty() || name == "/") return paramErr;
    bool isDirectory = false;
    OSStatus status = FSPathMakeRef(parent.c_str(), outParent, &isDirectory);
    if (status != noErr) return status;
    // *outParent is already filled at this point; *outName is written only on success.
    if (!isDirectory) return fnfErr;
    *outName = name;
    return noErr;
}
