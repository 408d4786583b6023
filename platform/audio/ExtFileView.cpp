/*
 * Gives the demuxer a read-only window on a file that stops before an overrunning chunk. `of`
 * finds where the window ends and builds an I/O context whose callbacks, `read` and `seek`, share
 * `position_` and keep it between 0 and `end_`. The demuxer therefore meets an ordinary end of
 * file there.
 */
#include "ExtFileView.h"

#include <algorithm>
#include <cstdint>

#include "audio/IffChunks.h"

namespace extaudio {

namespace {

constexpr int kBufferSize = 32768;

}  // namespace

std::unique_ptr<FileView> FileView::of(const std::string& path) {
    std::unique_ptr<std::FILE, Closer> file(std::fopen(path.c_str(), "rb"));
    if (!file || std::fseek(file.get(), 0, SEEK_END) != 0) return nullptr;
    std::int64_t size = ftello(file.get());
    auto read = [f = file.get()](SInt64 position, UInt32 count, std::uint8_t* out) {
        return fseeko(f, position, SEEK_SET) == 0 && std::fread(out, 1, count, f) == count;
    };
    std::int64_t end = iff::overrunningChunk(read, size);
    // A negative end means no window is needed.
    if (end < 0) return nullptr;
    std::unique_ptr<FileView> view(new FileView());
    view->file_ = std::move(file);
    view->end_ = end;
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(kBufferSize));
    if (!buffer) return nullptr;
    // The context keeps this raw pointer for its callbacks, so the view must outlive it and stay
    // at its heap address.
    view->io_.reset(avio_alloc_context(buffer, kBufferSize, 0, view.get(), &FileView::read, nullptr,
                                       &FileView::seek));
    if (!view->io_) {
        // The context owns the buffer only once it exists; until then it must be freed by hand.
        av_free(buffer);
        return nullptr;
    }
    return view;
}

int FileView::read(void* opaque, std::uint8_t* buffer, int size) {
    auto& v = *static_cast<FileView*>(opaque);
    // With 100 bytes left before the end, a request for 32768 is cut to 100.
    auto count = static_cast<std::size_t>(std::clamp<std::int64_t>(v.end_ - v.position_, 0, size));
    // FFmpeg expects the end as this code, not as a count of zero.
    if (count == 0 || fseeko(v.file_.get(), v.position_, SEEK_SET) != 0) return AVERROR_EOF;
    std::size_t got = std::fread(buffer, 1, count, v.file_.get());
    if (got == 0) return AVERROR_EOF;
    v.position_ += std::int64_t(got);
    return static_cast<int>(got);
}

int64_t FileView::seek(void* opaque, int64_t offset, int whence) {
    auto& v = *static_cast<FileView*>(opaque);
    // The force flag may be combined with the origin and would keep the switch from matching.
    whence &= ~AVSEEK_FORCE;
    std::int64_t target;
    switch (whence) {
        case AVSEEK_SIZE:
            return v.end_;
        case SEEK_SET:
            target = offset;
            break;
        case SEEK_CUR:
            target = v.position_ + offset;
            break;
        case SEEK_END:
            target = v.end_ + offset;
            break;
        default:
            return AVERROR(EINVAL);
    }
    // The end itself is a valid target, where the next read reports end of file. A refused seek
    // leaves the position as it was.
    if (target < 0 || target > v.end_) return AVERROR(EINVAL);
    v.position_ = target;
    return target;
}

}  // namespace extaudio
