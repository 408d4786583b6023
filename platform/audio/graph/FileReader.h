#pragma once
// Decodes one scheduled region of an audio file into a frame ring on a thread of its
// own, through the audio-file service and the converter, staying ahead of the audio
// thread that drains the ring.
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "audio/AudioConverter.h"
#include "audio/AudioFile.h"
#include "audio/graph/FrameRing.h"

namespace platform::audio {

class FileReader {
public:
    struct Region {
        AudioFileID file;
        AudioStreamBasicDescription fileFormat;
        SInt64 startFrame;
        UInt64 frames;  // at most; the file may end first
    };

    explicit FileReader(const Region& region);
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    // Audio thread: frames out of the ring, waking the reader for more.
    size_t Read(float* out, size_t frames);
    // True once every frame of the region is in the ring (or reading failed).
    bool Finished() const { return finished_.load(std::memory_order_acquire); }
    OSStatus Status() const { return status_.load(std::memory_order_acquire); }
    size_t Buffered() const { return ring_.Readable(); }
    unsigned Channels() const { return ring_.Channels(); }

    // Waits until `frames` frames are buffered or the region is read to its end.
    void Prime(size_t frames);

    struct Decoder;

private:
    void Run();
    OSStatus Decode(Decoder& decoder);
    bool WaitForSpace(size_t frames);
    void Publish(const float* samples, size_t frames);

    Region region_;
    FrameRing ring_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> finished_{false};
    std::atomic<OSStatus> status_{noErr};
    std::atomic<std::uint32_t> space_{0};     // bumped by the audio thread after a read
    std::atomic<std::uint32_t> progress_{0};  // bumped by the reader after a write
    std::thread thread_;
};

}  // namespace platform::audio
