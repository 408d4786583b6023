#include "file/Demuxer.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "IffChunks.h"

namespace audiofile {

namespace {

constexpr int kIOBufferSize = 32768;

int readFromClient(void* opaque, std::uint8_t* buffer, int size) {
    auto& d = *static_cast<Demuxer*>(opaque);
    if (d.file->shownEnd >= 0)
        size = int(std::clamp<SInt64>(d.file->shownEnd - d.position, 0, size));
    if (size == 0) return AVERROR_EOF;
    UInt32 actual = 0;
    OSStatus status =
        d.file->readProc(d.file->client, d.position, static_cast<UInt32>(size), buffer, &actual);
    if (status != noErr) {
        d.readStatus = status;
        return AVERROR(EIO);
    }
    if (actual == 0) return AVERROR_EOF;
    actual = std::min<UInt32>(actual, static_cast<UInt32>(size));
    d.position += actual;
    return static_cast<int>(actual);
}

int64_t seekInClient(void* opaque, int64_t offset, int whence) {
    auto& d = *static_cast<Demuxer*>(opaque);
    whence &= ~AVSEEK_FORCE;
    SInt64 size = demuxedSize(*d.file);
    SInt64 target;
    switch (whence) {
        case AVSEEK_SIZE:
            return size > 0 ? size : AVERROR(ENOSYS);
        case SEEK_SET:
            target = offset;
            break;
        case SEEK_CUR:
            target = d.position + offset;
            break;
        case SEEK_END:
            if (size < 0) return AVERROR(ENOSYS);
            target = size + offset;
            break;
        default:
            return AVERROR(EINVAL);
    }
    // Nothing lies past the end: a demuxer sent there (a truncated file's index) is told
    // so, and reports the damage instead of taking it for the end of the stream.
    if (target < 0 || (size > 0 && target > size)) return AVERROR(EINVAL);
    d.position = target;
    return target;
}

bool isChunked(const AVInputFormat& format) {
    return std::strcmp(format.name, "wav") == 0 || std::strcmp(format.name, "aiff") == 0 ||
           std::strcmp(format.name, "caf") == 0;
}

}  // namespace

SInt64 demuxedSize(const OpaqueAudioFileID& file) {
    SInt64 size = file.sizeProc ? file.sizeProc(file.client) : -1;
    return file.shownEnd >= 0 && size > file.shownEnd ? file.shownEnd : size;
}

OSStatus failure(const Demuxer& d, int averror, OSStatus fallback) {
    return d.readStatus != noErr ? d.readStatus : ffmpeg::statusOf(averror, fallback);
}

// A fresh I/O context for the demuxer, reading from the start.
OSStatus makeIo(Demuxer& d) {
    d.position = 0;
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(kIOBufferSize));
    if (!buffer) return kAudio_MemFullError;
    d.io.reset(
        avio_alloc_context(buffer, kIOBufferSize, 0, &d, readFromClient, nullptr, seekInClient));
    if (!d.io) {
        av_free(buffer);
        return kAudio_MemFullError;
    }
    return noErr;
}

// Where a chunked container's demuxers see the stream end, walked through the probing
// demuxer's I/O context (its buffer holds the first bytes, so that the host's stream is
// read on as before); a context that may hold bytes past that end is made again.
OSStatus walkChunks(OpaqueAudioFileID& file, Demuxer& d) {
    AVIOContext* io = d.io.get();
    file.shownEnd = iff::overrunningChunk(
        [io](SInt64 position, UInt32 count, std::uint8_t* out) {
            return avio_seek(io, position, SEEK_SET) == position &&
                   avio_read(io, out, int(count)) == int(count);
        },
        file.sizeProc(file.client));
    if (file.shownEnd >= 0) return makeIo(d);
    return avio_seek(io, 0, SEEK_SET) == 0 ? noErr
                                           : failure(d, AVERROR(EIO), kAudioFileInvalidFileError);
}

OSStatus openDemuxer(OpaqueAudioFileID& file, Demuxer& d) {
    ffmpeg::capAllocations();  // before FFmpeg's probe, too
    d.file = &file;
    if (OSStatus status = makeIo(d)) return status;
    if (!file.inputFormat) {
        const AVInputFormat* found = nullptr;
        int score = av_probe_input_buffer2(d.io.get(), &found, "", nullptr, 0, 0);
        if (score < 0 && d.readStatus != noErr) return d.readStatus;
        // Nothing recognised, or a guess so weak it is noise that looks like a frame header.
        if (score < AVPROBE_SCORE_RETRY) return kAudioFileUnsupportedFileTypeError;
        file.inputFormat = found;
    }
    if (isChunked(*file.inputFormat) && !std::exchange(file.chunksWalked, true)) {
        if (OSStatus status = walkChunks(file, d)) return status;
    }
    AVFormatContext* context = avformat_alloc_context();
    if (!context) return kAudio_MemFullError;
    context->pb = d.io.get();
    context->flags |= AVFMT_FLAG_CUSTOM_IO;
    int result = avformat_open_input(&context, nullptr, file.inputFormat, nullptr);
    if (result < 0) return failure(d, result, kAudioFileInvalidFileError);  // context freed
    d.format.reset(context);
    result = avformat_find_stream_info(context, nullptr);
    if (result < 0) return failure(d, result, kAudioFileInvalidFileError);
    d.stream = av_find_best_stream(context, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (d.stream < 0) return kAudioFileUnsupportedFileTypeError;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        if (static_cast<int>(i) != d.stream) context->streams[i]->discard = AVDISCARD_ALL;
    }
    return noErr;
}

OSStatus readFully(OpaqueAudioFileID& file, SInt64 position, UInt32 count, std::uint8_t* out) {
    while (count > 0) {
        UInt32 actual = 0;
        if (OSStatus status = file.readProc(file.client, position, count, out, &actual))
            return status;
        if (actual == 0) return kAudioFileInvalidFileError;
        actual = std::min(actual, count);
        out += actual;
        position += actual;
        count -= actual;
    }
    return noErr;
}

}  // namespace audiofile

OpaqueAudioFileID::~OpaqueAudioFileID() = default;
