#include "audio/graph/FileReader.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "audio/graph/Unit.h"

namespace platform::audio {

namespace {

constexpr UInt32 kChunkFrames = 2048;
// Packets asked of the file at a time: a chunk's worth of PCM, or a few compressed
// packets (each of them hundreds of frames).
constexpr UInt32 kCompressedPacketsPerRead = 16;

UInt32 PacketsPerRead(const AudioStreamBasicDescription& format) {
    return format.mFramesPerPacket == 1 ? kChunkFrames : kCompressedPacketsPerRead;
}

// What the reader learns of the file at a time while its ring is full: a seek waits for
// at most one such read to end.
constexpr UInt32 kLearnBytes = 1 << 20;

size_t RingFrames(double rate) {
    return std::max<size_t>(16384, size_t(rate * 2.0));
}

}  // namespace

// The converter and the packets it pulls; lives on the reading thread.
struct FileReader::Decoder {
    AudioFileID file = nullptr;
    AudioConverterRef converter = nullptr;
    AudioStreamBasicDescription pcm{};
    bool floatOutput = true;
    SInt64 nextPacket = 0;
    UInt32 framesPerPacket = 0;
    UInt32 packetsPerRead = kCompressedPacketsPerRead;
    std::vector<std::byte> packets;
    std::vector<AudioStreamPacketDescription> descriptions;
    OSStatus readStatus = noErr;

    ~Decoder() {
        if (converter) AudioConverterDispose(converter);
    }
};

namespace {

OSStatus SupplyPackets(AudioConverterRef, UInt32* ioPackets, AudioBufferList* ioData,
                       AudioStreamPacketDescription** outDescriptions, void* userData) {
    auto& d = *static_cast<FileReader::Decoder*>(userData);
    UInt32 count = std::min<UInt32>(*ioPackets, d.packetsPerRead);
    UInt32 bytes = static_cast<UInt32>(d.packets.size());
    OSStatus status = AudioFileReadPackets(d.file, false, &bytes, d.descriptions.data(),
                                           d.nextPacket, &count, d.packets.data());
    if (status != noErr && status != kAudioFileEndOfFileError) {
        d.readStatus = status;
        *ioPackets = 0;
        return status;
    }
    d.nextPacket += count;
    *ioPackets = count;
    ioData->mBuffers[0].mData = d.packets.data();
    ioData->mBuffers[0].mDataByteSize = count ? bytes : 0;
    if (outDescriptions) *outDescriptions = d.descriptions.data();
    return noErr;
}

template <typename T>
OSStatus FileProperty(AudioFileID file, AudioFilePropertyID id, T& value) {
    UInt32 size = sizeof value;
    return AudioFileGetProperty(file, id, &size, &value);
}

// Packets decoded and dropped before a position jumped to, for compressed formats: the
// decoder's overlap and a lossy stream's bit reservoir need what came before.
constexpr SInt64 kPrerollPackets = 3;

// The packet to start decoding at for `frame`, and the frames of output to drop before
// it: the packet holding it, less the pre-roll. The converter is told where it starts,
// so the container's trims (the encoder padding at the end) still apply.
OSStatus FindStart(FileReader::Decoder& d, SInt64 frame, UInt64& skip) {
    d.nextPacket = 0;
    skip = 0;
    if (frame == 0) return noErr;
    AudioFramePacketTranslation at{frame, 0, 0};
    if (OSStatus status = FileProperty(d.file, kAudioFilePropertyFrameToPacket, at)) return status;
    SInt64 packet = at.mPacket;
    if (d.framesPerPacket != 1) {  // linear PCM needs nothing before
        UInt32 preroll = 0;
        FileProperty(d.file, kAudioFilePropertySeekPrerollFrames, preroll);
        packet = std::max<SInt64>(0, packet - kPrerollPackets);
        AudioFramePacketTranslation back{0, packet, 0};
        while (packet > 0) {
            back.mPacket = packet;
            OSStatus status = FileProperty(d.file, kAudioFilePropertyPacketToFrame, back);
            // A packet a decode cannot begin at (Ogg: one within a page) is passed over.
            if (status != noErr && status != kAudioFileInvalidPacketOffsetError) return status;
            if (status == noErr && frame - back.mFrame >= SInt64(preroll)) break;
            --packet;
        }
    }
    AudioFramePacketTranslation start{0, packet, 0};
    if (OSStatus status = FileProperty(d.file, kAudioFilePropertyPacketToFrame, start))
        return status;
    d.nextPacket = packet;
    skip = UInt64(frame - start.mFrame);
    SInt64 next = packet;
    return AudioConverterSetProperty(d.converter, kAudioConverterPropertyNextInputPacket,
                                     sizeof next, &next);
}

OSStatus MakeConverter(FileReader::Decoder& d, const AudioStreamBasicDescription& fileFormat) {
    d.pcm = FloatFormat(fileFormat.mSampleRate, fileFormat.mChannelsPerFrame, true);
    if (AudioConverterNew(&fileFormat, &d.pcm, &d.converter) != noErr) {
        // A converter that only makes 16-bit integers is widened here instead.
        d.floatOutput = false;
        d.pcm.mFormatFlags = kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked |
                             kAudioFormatFlagsNativeEndian;
        d.pcm.mBitsPerChannel = 16;
        d.pcm.mBytesPerFrame = d.pcm.mBytesPerPacket = 2 * fileFormat.mChannelsPerFrame;
        if (OSStatus status = AudioConverterNew(&fileFormat, &d.pcm, &d.converter)) return status;
    }
    UInt32 size = 0;
    if (AudioFileGetPropertyInfo(d.file, kAudioFilePropertyMagicCookieData, &size, nullptr) ==
            noErr &&
        size > 0) {
        std::vector<std::byte> cookie(size);
        if (AudioFileGetProperty(d.file, kAudioFilePropertyMagicCookieData, &size, cookie.data()) ==
            noErr) {
            if (OSStatus status = AudioConverterSetProperty(
                    d.converter, kAudioConverterDecompressionMagicCookie, size, cookie.data()))
                return status;
        }
    }
    UInt32 maxPacket = 0;
    size = sizeof(maxPacket);
    if (OSStatus status =
            AudioFileGetProperty(d.file, kAudioFilePropertyMaximumPacketSize, &size, &maxPacket))
        return status;
    d.packetsPerRead = PacketsPerRead(fileFormat);
    d.framesPerPacket = fileFormat.mFramesPerPacket;
    d.packets.resize(size_t(std::max<UInt32>(maxPacket, 1)) * d.packetsPerRead);
    d.descriptions.resize(d.packetsPerRead);
    return noErr;
}

}  // namespace

// What the reading thread and the reader share; the thread's hold keeps it (and the
// file) alive when the reader goes while a read is in progress.
struct FileReader::State {
    State(const Region& r)
        : region(r), ring(RingFrames(r.fileFormat.mSampleRate), r.fileFormat.mChannelsPerFrame) {
        AudioFileRetain(region.file);
    }
    ~State() { AudioFileClose(region.file); }

    void Run();
    OSStatus Decode(Decoder& decoder);
    bool WaitForSpace(size_t frames);
    bool LearnAhead();
    bool BeginRead();
    void EndRead();
    void Publish(const float* samples, size_t frames);

    Region region;
    FrameRing ring;
    std::atomic<bool> stop{false};
    std::atomic<bool> finished{false};
    std::atomic<OSStatus> status{noErr};
    std::atomic<std::uint32_t> space{0};  // bumped by the audio thread after a read
    std::mutex progressMutex;
    std::condition_variable progressed;  // after a write, and at the end
    std::mutex readMutex;
    bool reading = false;  // inside the converter, which may wait on the host's stream
    bool learning = true;  // the file may have more to learn while the ring is full
};

FileReader::FileReader(const Region& region) : state_(std::make_shared<State>(region)) {
    thread_ = std::thread([state = state_] { state->Run(); });
}

FileReader::~FileReader() {
    bool busy;
    {
        std::lock_guard lock(state_->readMutex);
        state_->stop.store(true);
        busy = state_->reading;
    }
    state_->space.fetch_add(1);
    state_->space.notify_all();
    if (!thread_.joinable()) return;
    if (busy) {
        thread_.detach();  // it stops after this read; it holds what it uses
    } else {
        thread_.join();  // it sees the stop before it reads again
    }
}

bool FileReader::Finished() const {
    return state_->finished.load(std::memory_order_acquire);
}

OSStatus FileReader::Status() const {
    return state_->status.load(std::memory_order_acquire);
}

size_t FileReader::Buffered() const {
    return state_->ring.Readable();
}

unsigned FileReader::Channels() const {
    return state_->ring.Channels();
}

size_t FileReader::Read(float* out, size_t frames) {
    State& s = *state_;
    size_t n = s.ring.Read(out, frames);
    if (n) {
        s.space.fetch_add(1, std::memory_order_release);
        s.space.notify_one();
    }
    return n;
}

void FileReader::Prime(size_t frames, std::chrono::milliseconds patience) {
    State& s = *state_;
    frames = std::min(frames, s.ring.Capacity());
    std::unique_lock lock(s.progressMutex);
    s.progressed.wait_for(lock, patience, [&] {
        return s.finished.load(std::memory_order_acquire) || s.ring.Readable() >= frames;
    });
}

bool FileReader::State::WaitForSpace(size_t frames) {
    for (;;) {
        std::uint32_t seen = space.load(std::memory_order_acquire);
        if (stop.load()) return false;
        if (ring.Writable() >= frames) return true;
        if (learning) {
            learning = LearnAhead();
            continue;
        }
        space.wait(seen);
    }
}

// Time to spare: where the packets lie, ahead of a seek that needs them.
bool FileReader::State::LearnAhead() {
    if (!BeginRead()) return false;
    bool more = AudioFileLearnAhead(region.file, kLearnBytes);
    EndRead();
    return more;
}

bool FileReader::State::BeginRead() {
    std::lock_guard lock(readMutex);
    if (stop.load()) return false;
    reading = true;
    return true;
}

void FileReader::State::EndRead() {
    std::lock_guard lock(readMutex);
    reading = false;
}

void FileReader::State::Publish(const float* samples, size_t frames) {
    ring.Write(samples, frames);  // WaitForSpace made room
    std::lock_guard lock(progressMutex);
    progressed.notify_all();
}

void FileReader::State::Run() {
    Decoder decoder;
    decoder.file = region.file;
    OSStatus result = MakeConverter(decoder, region.fileFormat);
    if (result == noErr) result = Decode(decoder);
    status.store(result, std::memory_order_release);
    std::lock_guard lock(progressMutex);
    finished.store(true, std::memory_order_release);
    progressed.notify_all();
}

OSStatus FileReader::State::Decode(Decoder& d) {
    const UInt32 channels = region.fileFormat.mChannelsPerFrame;
    UInt64 skip = 0;
    if (OSStatus status = FindStart(d, std::max<SInt64>(region.startFrame, 0), skip)) return status;
    UInt64 remaining = region.frames;
    std::vector<float> samples(size_t(kChunkFrames) * channels);
    std::vector<std::int16_t> integers(d.floatOutput ? 0 : size_t(kChunkFrames) * channels);
    while (remaining > 0 && WaitForSpace(kChunkFrames)) {
        AudioBufferList list{};
        list.mNumberBuffers = 1;
        list.mBuffers[0].mNumberChannels = channels;
        list.mBuffers[0].mDataByteSize = kChunkFrames * d.pcm.mBytesPerFrame;
        list.mBuffers[0].mData = d.floatOutput ? static_cast<void*>(samples.data())
                                               : static_cast<void*>(integers.data());
        UInt32 frames = kChunkFrames;
        if (!BeginRead()) return noErr;
        OSStatus result = AudioConverterFillComplexBuffer(d.converter, SupplyPackets, &d, &frames,
                                                          &list, nullptr);
        EndRead();
        if (d.readStatus != noErr) return d.readStatus;
        if (result != noErr) return result;
        if (frames == 0) return noErr;  // the file ended before the region
        if (!d.floatOutput) {
            for (size_t i = 0; i < size_t(frames) * channels; ++i)
                samples[i] = float(integers[i]) / 32768.0f;
        }
        UInt64 dropped = std::min<UInt64>(skip, frames);
        skip -= dropped;
        UInt64 kept = std::min<UInt64>(frames - dropped, remaining);
        if (kept) Publish(samples.data() + dropped * channels, size_t(kept));
        remaining -= kept;
    }
    return noErr;
}

}  // namespace platform::audio
