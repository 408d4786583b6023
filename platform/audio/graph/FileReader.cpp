#include "audio/graph/FileReader.h"

#include <algorithm>
#include <memory>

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

FileReader::FileReader(const Region& region)
    : region_(region),
      ring_(RingFrames(region.fileFormat.mSampleRate), region.fileFormat.mChannelsPerFrame) {
    thread_ = std::thread([this] { Run(); });
}

FileReader::~FileReader() {
    stop_.store(true);
    space_.fetch_add(1);
    space_.notify_all();
    if (thread_.joinable()) thread_.join();
}

size_t FileReader::Read(float* out, size_t frames) {
    size_t n = ring_.Read(out, frames);
    if (n) {
        space_.fetch_add(1, std::memory_order_release);
        space_.notify_one();
    }
    return n;
}

void FileReader::Prime(size_t frames) {
    frames = std::min(frames, ring_.Capacity());
    for (;;) {
        std::uint32_t seen = progress_.load(std::memory_order_acquire);
        if (Finished() || ring_.Readable() >= frames) return;
        progress_.wait(seen);
    }
}

bool FileReader::WaitForSpace(size_t frames) {
    for (;;) {
        std::uint32_t seen = space_.load(std::memory_order_acquire);
        if (stop_.load()) return false;
        if (ring_.Writable() >= frames) return true;
        space_.wait(seen);
    }
}

void FileReader::Publish(const float* samples, size_t frames) {
    ring_.Write(samples, frames);  // WaitForSpace made room
    progress_.fetch_add(1, std::memory_order_release);
    progress_.notify_all();
}

void FileReader::Run() {
    Decoder decoder;
    decoder.file = region_.file;
    OSStatus status = MakeConverter(decoder, region_.fileFormat);
    if (status == noErr) status = Decode(decoder);
    status_.store(status, std::memory_order_release);
    finished_.store(true, std::memory_order_release);
    progress_.fetch_add(1, std::memory_order_release);
    progress_.notify_all();
}

OSStatus FileReader::Decode(Decoder& d) {
    const UInt32 channels = region_.fileFormat.mChannelsPerFrame;
    const UInt32 perPacket = region_.fileFormat.mFramesPerPacket;
    // Start one packet early where packets are long: a decoder needs the packet before
    // to put out the first one right. Its frames are skipped with the rest.
    UInt64 skip = UInt64(std::max<SInt64>(region_.startFrame, 0));
    if (perPacket > 0) {
        d.nextPacket = SInt64(skip / perPacket);
        skip %= perPacket;
        if (perPacket > 1 && d.nextPacket > 0) {
            d.nextPacket -= 1;
            skip += perPacket;
        }
    }
    UInt64 remaining = region_.frames;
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
        OSStatus status = AudioConverterFillComplexBuffer(d.converter, SupplyPackets, &d, &frames,
                                                          &list, nullptr);
        if (d.readStatus != noErr) return d.readStatus;
        if (status != noErr) return status;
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
