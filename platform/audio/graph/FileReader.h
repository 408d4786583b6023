#pragma once
// Decodes one scheduled region of an audio file into a frame ring on a thread of its
// own, through the audio-file service and the converter, staying ahead of the audio
// thread that drains the ring.
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>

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
    // Never waits for a read of the host's stream: a thread inside one finishes it on its
    // own, holding the file and what it reads into, and then stops.
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    // Audio thread: frames out of the ring, waking the reader for more.
    size_t Read(float* out, size_t frames);
    // True once every frame of the region is in the ring (or reading failed).
    bool Finished() const;
    OSStatus Status() const;
    size_t Buffered() const;
    unsigned Channels() const;

    // Waits until `frames` frames are buffered, the region is read to its end, or
    // `patience` has passed.
    void Prime(size_t frames, std::chrono::milliseconds patience);

    struct Decoder;
    struct State;

private:
    std::shared_ptr<State> state_;
    std::thread thread_;
};

}  // namespace platform::audio
