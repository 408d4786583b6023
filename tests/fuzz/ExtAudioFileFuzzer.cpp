// Bytes as a file the extended audio file reader opens, read in a 16-bit client format
// the way the import reads its source tracks.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "audio/ExtAudioFile.h"

namespace {

// One scratch file per process, rewritten for every input.
const std::string& scratchPath() {
    // Puts each input on disk, since this reader opens files by reference, then reads it as
    // interleaved big-endian 16-bit stereo. Input that is refused at any step ends the run, and a
    // read that reports more frames than requested traps.
    static const std::string path = [] {
        // The process id in the name keeps fuzzers running side by side from overwriting each
        // other's file.
        const char* dir = std::getenv("TMPDIR");
        return std::string(dir ? dir : "/tmp") + "/ext-audio-fuzz-" + std::to_string(getpid());
    }();
    return path;
}

struct File {
    ExtAudioFileRef ref = nullptr;
    ~File() {
        if (ref) ExtAudioFileDispose(ref);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = scratchPath();
    // Mode "wb" truncates, so no bytes of a longer earlier input remain. Closing flushes the data
    // before the file is opened again by path.
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        return 0;
    }
    FSRef ref;
    File file;
    if (FSPathMakeRef(path.c_str(), &ref, nullptr) != 0 || ExtAudioFileOpen(&ref, &file.ref) != 0)
        return 0;
    AudioStreamBasicDescription fileFormat{};
    UInt32 propertySize = sizeof fileFormat;
    if (ExtAudioFileGetProperty(file.ref, kExtAudioFileProperty_FileDataFormat, &propertySize,
                                &fileFormat) != 0)
        return 0;
    SInt64 frames = 0;
    propertySize = sizeof frames;
    ExtAudioFileGetProperty(file.ref, kExtAudioFileProperty_FileLengthFrames, &propertySize,
                            &frames);

    AudioStreamBasicDescription client{};
    client.mSampleRate = 44100;
    client.mFormatID = kAudioFormatLinearPCM;
    client.mFormatFlags =
        kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked | kAudioFormatFlagIsBigEndian;
    client.mChannelsPerFrame = 2;
    client.mBitsPerChannel = 16;
    // Two channels of two bytes each; uncompressed audio has one frame per packet, so both sizes
    // are equal.
    client.mBytesPerFrame = client.mBytesPerPacket = 4;
    client.mFramesPerPacket = 1;
    if (ExtAudioFileSetProperty(file.ref, kExtAudioFileProperty_ClientDataFormat, sizeof client,
                                &client) != 0)
        return 0;
    constexpr UInt32 kBytes = 32768;
    std::vector<std::uint8_t> buffer(kBytes);
    // At most 16 rounds of 8192 frames, which bounds the time one input can take.
    for (int i = 0; i < 16; ++i) {
        AudioBufferList list{1, {{2, kBytes, buffer.data()}}};
        // Frames wanted on entry, 32768 / 4 = 8192, and frames read on return; 0 means the end. It
        // is set anew each round, like the list, because the read changes it.
        UInt32 count = kBytes / client.mBytesPerFrame;
        if (ExtAudioFileRead(file.ref, &count, &list) != 0 || count == 0) break;
        if (count > kBytes / client.mBytesPerFrame) __builtin_trap();  // more than asked for
    }
    return 0;
}
