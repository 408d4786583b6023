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
        space.wait(seen);
    }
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
    const UInt32 perPacket = region.fileFormat.mFramesPerPacket;
    // Start one packet early where packets are long: a decoder needs the packet before
    // to put out the first one right. Its frames are skipped with the rest.
    UInt64 skip = UInt64(std::max<SInt64>(region.startFrame, 0));
    if (perPacket > 0) {
        d.nextPacket = SInt64(skip / perPacket);
        skip %= perPacket;
        if (perPacket > 1 && d.nextPacket > 0) {
            d.nextPacket -= 1;
            skip += perPacket;
        }
    }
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
