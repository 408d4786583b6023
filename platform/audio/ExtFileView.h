#pragma once
// A file as the extended audio file's demuxer sees it: the whole of it, or, where a WAV,
// AIFF or CAF chunk claims more bytes than the file holds (IffChunks), the bytes before
// that chunk, read through an I/O context of its own.
#include <cstdio>
#include <memory>
#include <string>

#include "audio/ExtFFmpegPtr.h"

namespace extaudio {

class FileView {
public:
    // Null when the demuxer may open the file by its URL itself.
    static std::unique_ptr<FileView> of(const std::string& path);

    AVIOContext* io() const { return io_.get(); }

private:
    static int read(void* opaque, std::uint8_t* buffer, int size);
    static int64_t seek(void* opaque, int64_t offset, int whence);

    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Closer> file_;
    std::int64_t end_ = 0;  // what the demuxer sees ends here
    std::int64_t position_ = 0;
    ffmpeg::IOContext io_;
};

}  // namespace extaudio
