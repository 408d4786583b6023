/*
 * Writes a disc image and its CUE sheet under temporary names and moves them into place only once
 * both are complete. The order is open, any number of writes, then commit; an object destroyed
 * without a successful commit removes its temporary files. Each step returns an error text, or
 * nothing on success.
 */
#include "disc/ImageFiles.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform::disc {
namespace {

const char* kPartSuffix = ".part";

std::string failure(const char* what, const std::string& path) {
    return std::string(what) + " \"" + path + "\": " + std::strerror(errno);
}

}  // namespace

ImageFiles::ImageFiles(std::string cuePath, std::string binPath)
    : cuePath_(std::move(cuePath)), binPath_(std::move(binPath)) {}

ImageFiles::~ImageFiles() {
    if (!committed_) discard();
}

std::optional<std::string> ImageFiles::open() {
    std::string part = binPath_ + kPartSuffix;
    bin_ = std::fopen(part.c_str(), "wb");
    if (!bin_) return failure("Could not create the disc image", part);
    // The 1 MiB buffer has to be set before the first write to the stream.
    std::setvbuf(bin_, nullptr, _IOFBF, 1 << 20);
    return std::nullopt;
}

std::optional<std::string> ImageFiles::write(const std::uint8_t* bytes, std::size_t size) {
    if (std::fwrite(bytes, 1, size, bin_) != size) {
        return failure("Could not write the disc image", binPath_ + kPartSuffix);
    }
    return std::nullopt;
}

std::optional<std::string> ImageFiles::commit(const std::string& cueText) {
    std::string binPart = binPath_ + kPartSuffix;
    // fflush hands the buffered bytes to the system and fsync then asks for them to reach the
    // disk, so the order matters.
    bool flushed = std::fflush(bin_) == 0 && fsync(fileno(bin_)) == 0;
    int closed = std::fclose(bin_);
    // fclose ends the stream even when it fails, so clearing the pointer keeps discard from
    // closing it twice.
    bin_ = nullptr;
    if (!flushed || closed != 0) return failure("Could not write the disc image", binPart);

    std::string cuePart = cuePath_ + kPartSuffix;
    std::FILE* cue = std::fopen(cuePart.c_str(), "wb");
    if (!cue) return failure("Could not create the CUE sheet", cuePart);
    bool written = std::fwrite(cueText.data(), 1, cueText.size(), cue) == cueText.size() &&
                   std::fflush(cue) == 0 && fsync(fileno(cue)) == 0;
    // Closing comes first in the condition so that the file is closed even after a failed write.
    if (std::fclose(cue) != 0 || !written) return failure("Could not write the CUE sheet", cuePart);

    // The image moves first, so the new sheet never appears before the image it names.
    if (std::rename(binPart.c_str(), binPath_.c_str()) != 0) {
        return failure("Could not put the disc image in place", binPath_);
    }
    if (std::rename(cuePart.c_str(), cuePath_.c_str()) != 0) {
        return failure("Could not put the CUE sheet in place", cuePath_);
    }
    committed_ = true;
    return std::nullopt;
}

void ImageFiles::discard() {
    if (bin_) std::fclose(bin_);
    bin_ = nullptr;
    // Either file may not exist yet, so the results of remove are ignored.
    std::remove((binPath_ + kPartSuffix).c_str());
    std::remove((cuePath_ + kPartSuffix).c_str());
}

}  // namespace platform::disc
