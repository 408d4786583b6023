/*
 * Builds the tagged file beside the target and swaps it in by renaming. Steps report failure as an
 * errno value, and PrependHeader cleans up in one place.
 */
#include "src/Id3Prefix.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr std::size_t kChunkBytes = 4096;

struct FileClose {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileClose>;

// Some library failures may leave errno at 0; the fallback keeps them from looking like success.
int ErrorOr(int fallback) {
    return errno != 0 ? errno : fallback;
}

int CopyInChunks(std::FILE* from, std::FILE* to) {
    std::uint8_t chunk[kChunkBytes];
    for (;;) {
        std::size_t got = std::fread(chunk, 1, sizeof chunk, from);
        if (got > 0 && std::fwrite(chunk, 1, got, to) != got) return ErrorOr(EIO);
        // A short read means end of file or an error, and ferror tells which. A file of 8192 bytes
        // takes a third read, which returns 0 and ends the loop.
        if (got < sizeof chunk) return std::ferror(from) ? ErrorOr(EIO) : 0;
    }
}

int WriteCombined(const char* targetPath, const std::string& tempPath, const std::uint8_t* header,
                  std::size_t headerLength) {
    FilePtr source(std::fopen(targetPath, "rb"));
    if (!source) return ErrorOr(ENOENT);
    FilePtr combined(std::fopen(tempPath.c_str(), "wb"));
    if (!combined) return ErrorOr(EIO);
    for (std::size_t done = 0; done < headerLength; done += kChunkBytes) {
        std::size_t size = std::min(kChunkBytes, headerLength - done);
        if (std::fwrite(header + done, 1, size, combined.get()) != size) return ErrorOr(EIO);
    }
    if (int error = CopyInChunks(source.get(), combined.get())) return error;
    // Buffered data may reach the disk only at this close, so its result counts. release() keeps
    // the deleter from closing the file again.
    if (std::fclose(combined.release()) != 0) return ErrorOr(EIO);
    return 0;
}

}  // namespace

int PrependHeader(const char* targetPath, const std::uint8_t* header, std::size_t headerLength) {
    std::string tempPath = std::string(targetPath) + ".tmp";
    // Cleared so that ErrorOr cannot pick up a value left by earlier, unrelated calls.
    errno = 0;
    int error = WriteCombined(targetPath, tempPath, header, headerLength);
    // rename replaces the target in one step, so it is never missing or half-written.
    if (error == 0 && std::rename(tempPath.c_str(), targetPath) != 0) error = ErrorOr(EIO);
    // Both files are already closed here, because their owners ended with WriteCombined.
    if (error != 0) std::remove(tempPath.c_str());
    return error;
}
