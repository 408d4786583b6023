// For bench/longfile-header.bench.sh: opens one file through the audio-file service from
// memory, as libSonelle's players do. Prints "open_ms packets bytes_read peak_growth_kb".
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "audio/AudioFile.h"

namespace {

// The file image and a tally of bytes handed out; a range read twice counts twice.
struct Memory {
    std::vector<char> bytes;
    long read = 0;
};

// Clips a read to the end of the data: with 1000 bytes, 200 asked for at 900 give 100. At or past
// the end it gives 0 bytes and still noErr.
OSStatus readMemory(void* client, SInt64 position, UInt32 count, void* out, UInt32* actual) {
    auto& m = *static_cast<Memory*>(client);
    auto size = SInt64(m.bytes.size());
    UInt32 n = position >= size ? 0 : UInt32(std::min<SInt64>(count, size - position));
    if (n) std::memcpy(out, m.bytes.data() + position, n);
    *actual = n;
    m.read += n;
    return noErr;
}

SInt64 sizeOfMemory(void* client) {
    return SInt64(static_cast<Memory*>(client)->bytes.size());
}

// A high-water mark that never falls, so a difference of two readings shows only growth beyond the
// earlier peak.
long peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    // Loaded before the baseline and the clock, so neither disk time nor the file's own bytes
    // count against the open.
    Memory memory{std::vector<char>(std::istreambuf_iterator<char>(in), {})};
    long before = peakKilobytes();
    auto start = std::chrono::steady_clock::now();
    AudioFileID file = nullptr;
    OSStatus status =
        AudioFileOpenWithCallbacks(&memory, readMemory, nullptr, sizeOfMemory, nullptr, 0, &file);
    std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    UInt64 packets = 0;
    UInt32 size = sizeof packets;
    // Asked after the clock has stopped, but any reads and memory it needs still enter the other
    // two figures. A failed open prints 0 packets.
    if (status == noErr)
        AudioFileGetProperty(file, kAudioFilePropertyAudioDataPacketCount, &size, &packets);
    std::printf("%.2f %llu %ld %ld\n", took.count(), static_cast<unsigned long long>(packets),
                memory.read, peakKilobytes() - before);
    if (file) AudioFileClose(file);
    return 0;
}
