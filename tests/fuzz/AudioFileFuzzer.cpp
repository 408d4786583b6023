// Bytes through the audio-file service the way a host's data source feeds it: open over
// the read and size callbacks, description, packet count, packets through the converter
// to 16-bit PCM, then a seek to a packet the input picks and more decoding.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "DataSource.h"
#include "audio/AudioConverter.h"
#include "audio/AudioFile.h"
#include "audio/AudioFormat.h"
#include "src/callbacks.h"

namespace {

// Decodes arbitrary bytes through the audio file and converter services and traps if a fill
// reports more output than its block holds. MemoryDataSource serves the input without copying it,
// so the bytes must outlive it. The entry point declares it before Decoding, whose destructor
// therefore closes the file while its source still exists. Both decodeBlocks passes share one
// converter and one read state, and only the packet position is changed between them. Input that
// cannot be opened or converted simply ends the run.
class MemoryDataSource : public DataSource {
public:
    MemoryDataSource(const std::uint8_t* data, std::size_t size) : mData(data), mSize(size) {}
    int Open() override { return 0; }
    // length is the number of bytes wanted on entry and the number delivered on return. With 10
    // bytes, position 8 and length 5, it copies 2 and sets length to 2. At the end it succeeds
    // with length 0.
    int Read(void* buffer, int& length) override {
        // Seek accepts positions past the end, where the plain subtraction would wrap around to a
        // huge count.
        std::size_t left = mPosition < mSize ? mSize - mPosition : 0;
        std::size_t n = std::min<std::size_t>(left, static_cast<std::size_t>(std::max(length, 0)));
        // An empty input may come with a null pointer, which memcpy must not be given even for
        // zero bytes.
        if (n > 0) std::memcpy(buffer, mData + mPosition, n);
        mPosition += n;
        length = static_cast<int>(n);
        return 0;
    }
    int Seek(std::int64_t position) override {
        if (position < 0) return -1;
        mPosition = static_cast<std::size_t>(position);
        return 0;
    }
    int Tell(std::int64_t& position) override {
        position = static_cast<std::int64_t>(mPosition);
        return 0;
    }
    int Size(std::int64_t& size) override {
        size = static_cast<std::int64_t>(mSize);
        return 0;
    }
    void Close() override {}

private:
    const std::uint8_t* mData;
    std::size_t mSize;
    std::size_t mPosition = 0;
};

// T must be the type the property is defined with, since its size is what the call is told it may
// fill.
template <typename T>
OSStatus fileProperty(AudioFileID file, AudioFilePropertyID id, T& value) {
    UInt32 size = sizeof value;
    return AudioFileGetProperty(file, id, &size, &value);
}

struct Decoding {
    AudioFileID file = nullptr;
    AudioConverterRef converter = nullptr;
    // Runs on every return of the entry point, including early ones with only the file open. The
    // converter goes first because its input is read from the file.
    ~Decoding() {
        if (converter) AudioConverterDispose(converter);
        if (file) AudioFileClose(file);
    }
};

constexpr UInt32 kBlock = 32768;

// Up to a few blocks of PCM; false once the stream ends or fails.
bool decodeBlocks(Decoding& d, AudioFileReadState& state, const AudioStreamBasicDescription& out,
                  int blocks) {
    std::vector<std::uint8_t> pcm(kBlock);
    // For 16-bit stereo a packet is 4 bytes, giving 32768 / 4 = 8192 packets per fill. The
    // fallback of 1 avoids dividing by zero.
    UInt32 packetsPerFill = out.mBytesPerPacket ? kBlock / out.mBytesPerPacket : 1;
    for (int i = 0; i < blocks; ++i) {
        // Rebuilt each round, as is packets, because the converter overwrites both with what it
        // produced.
        AudioBufferList list{1, {{out.mChannelsPerFrame, kBlock, pcm.data()}}};
        UInt32 packets = packetsPerFill;
        if (AudioConverterFillComplexBuffer(d.converter, AudioConverterReadCallback, &state,
                                            &packets, &list, nullptr) != noErr ||
            packets == 0)
            return false;
        if (list.mBuffers[0].mDataByteSize > kBlock) __builtin_trap();  // wrote past the block
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MemoryDataSource source(data, size);
    Decoding d;
    if (AudioFileOpenWithCallbacks(&source, AudioFileReadCallback, nullptr, AudioFileSizeCallback,
                                   nullptr, 0, &d.file) != noErr)
        return 0;
    AudioStreamBasicDescription in{};
    if (fileProperty(d.file, kAudioFilePropertyDataFormat, in) != noErr) return 0;
    SInt64 packetCount = 0;
    // The result is not checked: on failure the count can stay 0, which the seek below allows for.
    fileProperty(d.file, kAudioFilePropertyAudioDataPacketCount, packetCount);
    UInt32 maxPacket = 0;
    if (fileProperty(d.file, kAudioFilePropertyMaximumPacketSize, maxPacket) != noErr) return 0;

    AudioStreamBasicDescription out{};
    out.mSampleRate = in.mSampleRate;
    out.mChannelsPerFrame = in.mChannelsPerFrame;
    out.mFormatID = kAudioFormatLinearPCM;
    out.mBitsPerChannel = 16;
    out.mFormatFlags = kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked;
    UInt32 formatSize = sizeof out;
    // Fills in the fields left at zero, such as the packet and frame sizes, from those set above.
    AudioFormatGetProperty(kAudioFormatProperty_FormatInfo, 0, nullptr, &formatSize, &out);
    if (AudioConverterNew(&in, &out, &d.converter) != noErr) return 0;
    // The cookie is optional decoder setup, so a file without one goes on. It has to be set before
    // the first fill.
    UInt32 cookieSize = 0;
    if (AudioFileGetPropertyInfo(d.file, kAudioFilePropertyMagicCookieData, &cookieSize, nullptr) ==
            noErr &&
        cookieSize > 0) {
        std::vector<std::uint8_t> cookie(cookieSize);
        if (AudioFileGetProperty(d.file, kAudioFilePropertyMagicCookieData, &cookieSize,
                                 cookie.data()) == noErr)
            AudioConverterSetProperty(d.converter, kAudioConverterDecompressionMagicCookie,
                                      cookieSize, cookie.data());
    }
    // Takes the format the converter really produces, since decodeBlocks sizes its requests by
    // mBytesPerPacket.
    UInt32 outSize = sizeof out;
    if (AudioConverterGetProperty(d.converter, kAudioConverterCurrentOutputStreamDescription,
                                  &outSize, &out) != noErr ||
        out.mBytesPerPacket == 0)
        return 0;

    // Large enough for one packet of the stated maximum: 4000 gives 32768 bytes, 40000 gives
    // 40000.
    std::vector<std::uint8_t> input(std::max(kBlock, maxPacket));
    AudioFileReadState state;
    state.mAudioFile = d.file;
    state.mInputBuffer = input.data();
    state.mInputBufferSize = static_cast<UInt32>(input.size());
    state.mMaxPacketSize = maxPacket;
    decodeBlocks(d, state, out, 4);
    // Seek: the last input byte picks a packet, possibly past the end.
    SInt64 span = packetCount > 0 ? packetCount + 2 : 2;
    // With 10 packets span is 12, so the byte picks 0 to 11, and 10 and 11 lie past the last
    // packet. With no known count it picks 0 or 1.
    state.mNextPacket = size > 0 ? data[size - 1] % span : 0;
    decodeBlocks(d, state, out, 2);
    return 0;
}
