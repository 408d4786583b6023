// The playback graph on a real sound server (PULSE_SERVER, the tests' private one), where
// threads meet: the play time read while another thread seeks and pauses, and a region
// dropped while its reading thread is inside a read that blocks.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <future>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "audio/AUGraph.h"
#include "audio/AudioFile.h"

// Read by ThreadSanitizer's runtime, when there is one. libpulse publishes a mutex it
// makes on one thread to its main-loop thread through its own atomics, which the
// uninstrumented library keeps from the sanitizer; the first lock then looks like a race.
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_suppressions() {
    return "race:pa_mutex_lock\n";
}

namespace {

using namespace std::chrono_literals;

constexpr ComponentDescription kOutput{kAudioUnitType_Output, kAudioUnitSubType_DefaultOutput,
                                       kAudioUnitManufacturer_Apple, 0, 0};
constexpr ComponentDescription kMixer{kAudioUnitType_Mixer, kAudioUnitSubType_StereoMixer,
                                      kAudioUnitManufacturer_Apple, 0, 0};
constexpr ComponentDescription kPlayer{kAudioUnitType_Generator, kAudioUnitSubType_AudioFilePlayer,
                                       kAudioUnitManufacturer_Apple, 0, 0};

// Low byte first whatever the host's byte order, as RIFF requires; put32 builds on it by writing
// the low half first.
void put16(std::vector<std::uint8_t>& b, std::uint16_t v) {
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}

void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    put16(b, std::uint16_t(v));
    put16(b, std::uint16_t(v >> 16));
}

// A stereo 16-bit WAV of a 440 Hz tone.
std::vector<std::uint8_t> toneWav(double seconds) {
    // A frame is two 16-bit samples, 4 bytes, so 10 seconds give 441000 frames and 1764000 bytes
    // of data.
    const std::uint32_t frames = std::uint32_t(seconds * 44100), data = frames * 4;
    std::vector<std::uint8_t> b;
    for (char c : std::string("RIFF")) b.push_back(std::uint8_t(c));
    // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the format chunk with
    // its header and 8 for the data header make 36, plus the samples.
    put32(b, 36 + data);
    for (char c : std::string("WAVEfmt ")) b.push_back(std::uint8_t(c));
    // The 16-byte format body follows: PCM, two channels, sample rate, bytes per second, bytes per
    // frame, bits per sample.
    put32(b, 16);
    put16(b, 1);
    put16(b, 2);
    put32(b, 44100);
    put32(b, 44100 * 4);
    put16(b, 4);
    put16(b, 16);
    for (char c : std::string("data")) b.push_back(std::uint8_t(c));
    put32(b, data);
    for (std::uint32_t f = 0; f < frames; ++f) {
        auto s = std::int16_t(4000 * std::sin(2 * M_PI * 440 * f / 44100.0));
        put16(b, std::uint16_t(s));
        put16(b, std::uint16_t(s));
    }
    return b;
}

// Bytes in memory; once armed, one read waits until released.
struct Source {
    explicit Source(std::vector<std::uint8_t> b) : bytes(std::move(b)) {}
    std::vector<std::uint8_t> bytes;
    std::mutex mutex;
    std::condition_variable changed;
    // Guarded by `mutex`, with `changed` signalling both ways: the test sets `armed`, Read answers
    // with `blocked`, and the test ends the wait with `release`.
    bool armed = false, blocked = false, release = false;
    std::atomic<int> readsAfterRelease{0};
    std::atomic<bool> released{false};  // the file let go of its client

    static OSStatus Read(void* client, SInt64 position, UInt32 count, void* buffer,
                         UInt32* actual) {
        auto& s = *static_cast<Source*>(client);
        // Counted on entry, before any waiting, so a read that was already inside when the file
        // let go is not counted, only one that starts afterwards.
        if (s.released) ++s.readsAfterRelease;
        {
            std::unique_lock lock(s.mutex);
            if (s.armed) {
                // Cleared at once so that only this one read blocks. The wait below gives up the
                // mutex, which lets the test take it to set `release`.
                s.armed = false;
                s.blocked = true;
                s.changed.notify_all();
                s.changed.wait(lock, [&] { return s.release; });
            }
        }
        // A read that crosses the end is cut short, and one at or past the end succeeds with 0
        // bytes. With 1000 bytes, asking for 300 at 900 yields 100.
        auto size = SInt64(s.bytes.size());
        *actual = position >= size ? 0 : UInt32(std::min<SInt64>(count, size - position));
        std::memcpy(buffer, s.bytes.data() + position, *actual);
        return noErr;
    }
    static SInt64 Size(void* client) { return SInt64(static_cast<Source*>(client)->bytes.size()); }
};

// A graph in which a file player feeds a mixer and the mixer feeds the output, reading its file
// from a Source. The Source must outlive the file, since both the read callbacks and the release
// procedure use it.
struct Player {
    AUGraph graph = nullptr;
    AudioUnit output = nullptr, mixer = nullptr, player = nullptr;
    AudioFileID file = nullptr;

    explicit Player(Source& source) {
        EXPECT_EQ(noErr, AudioFileOpenWithCallbacks(&source, Source::Read, nullptr, Source::Size,
                                                    nullptr, 0, &file));
        AudioFileSetReleaseProc(
            file, [](void* s) { static_cast<Source*>(s)->released = true; }, &source);
        AUNode o, m, p;
        EXPECT_EQ(noErr, NewAUGraph(&graph));
        EXPECT_EQ(noErr, AUGraphNewNode(graph, &kOutput, &o));
        EXPECT_EQ(noErr, AUGraphNewNode(graph, &kMixer, &m));
        EXPECT_EQ(noErr, AUGraphNewNode(graph, &kPlayer, &p));
        // Opening creates the audio units, so the node lookups that fetch them have to come after
        // it.
        EXPECT_EQ(noErr, AUGraphOpen(graph));
        EXPECT_EQ(noErr, AUGraphGetNodeInfo(graph, o, nullptr, &output));
        EXPECT_EQ(noErr, AUGraphGetNodeInfo(graph, m, nullptr, &mixer));
        EXPECT_EQ(noErr, AUGraphGetNodeInfo(graph, p, nullptr, &player));
        EXPECT_EQ(noErr, AudioUnitSetProperty(player, kAudioUnitProperty_ScheduledFileIDs,
                                              kAudioUnitScope_Global, 0, &file, sizeof file));
        EXPECT_EQ(noErr, AUGraphConnectNodeInput(graph, m, 0, o, 0));
        EXPECT_EQ(noErr, AUGraphConnectNodeInput(graph, p, 0, m, 0));
        EXPECT_EQ(noErr, AUGraphInitialize(graph));
    }
    ~Player() {
        if (graph) Dispose();
    }
    // Undoes the constructor in reverse, closing the file only after the graph that plays from it
    // is gone. Clearing `graph` keeps the destructor from doing this a second time when a test has
    // already called it.
    void Dispose() {
        EXPECT_EQ(noErr, AUGraphStop(graph));
        EXPECT_EQ(noErr, AUGraphUninitialize(graph));
        EXPECT_EQ(noErr, AUGraphClose(graph));
        EXPECT_EQ(noErr, DisposeAUGraph(graph));
        graph = nullptr;
        EXPECT_EQ(noErr, AudioFileClose(file));
    }
    // Schedules the region, primes the player and sets the start time before the graph starts.
    // `frame` is a position in the file, so 44100 begins one second in.
    void PlayFrom(SInt64 frame) {
        ScheduledAudioFileRegion region{};
        region.mTimeStamp.mFlags = kAudioTimeStampSampleTimeValid;
        region.mAudioFile = file;
        region.mStartFrame = frame;
        region.mFramesToPlay = 44100 * 10;
        EXPECT_EQ(noErr, AudioUnitSetProperty(player, kAudioUnitProperty_ScheduledFileRegion,
                                              kAudioUnitScope_Global, 0, &region, sizeof region));
        UInt32 prime = 0;
        EXPECT_EQ(noErr, AudioUnitSetProperty(player, kAudioUnitProperty_ScheduledFilePrime,
                                              kAudioUnitScope_Global, 0, &prime, sizeof prime));
        AudioTimeStamp start{};
        start.mFlags = kAudioTimeStampSampleTimeValid;
        // A sample time of -1 means start at the next render cycle rather than at a set time.
        start.mSampleTime = -1;
        EXPECT_EQ(noErr, AudioUnitSetProperty(player, kAudioUnitProperty_ScheduleStartTimeStamp,
                                              kAudioUnitScope_Global, 0, &start, sizeof start));
        EXPECT_EQ(noErr, AUGraphStart(graph));
    }
    void Pause() {
        EXPECT_EQ(noErr, AUGraphStop(graph));
        // Stopping alone would leave the region scheduled; the reset drops it, which is why
        // PlayFrom schedules everything anew.
        EXPECT_EQ(noErr, AudioUnitReset(player, kAudioUnitScope_Global, 0));
    }
    // The result is in sample frames, not seconds.
    double PlayTime() const {
        AudioTimeStamp time{};
        UInt32 size = sizeof time;
        EXPECT_EQ(noErr, AudioUnitGetProperty(player, kAudioUnitProperty_CurrentPlayTime,
                                              kAudioUnitScope_Global, 0, &time, &size));
        return time.mSampleTime;
    }
};

TEST(AudioGraphPlaying, PlayTimeIsReadWhileAnotherThreadSeeksAndPauses) {
    Source source{toneWav(10)};
    Player p(source);
    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    std::thread clock([&] {
        while (!done) {
            double t = p.PlayTime();
            EXPECT_GE(t, 0);
            EXPECT_LE(t, 44100 * 10);
            ++reads;
        }
    });
    // Start points cycle through 0 to 6 seconds and pauses through 3 to 13 ms. As 7 and 11 share
    // no factor, no pair repeats within the 40 rounds, which varies where the clock thread's reads
    // fall.
    for (int i = 0; i < 40; ++i) {
        p.PlayFrom(SInt64(i % 7) * 44100);
        std::this_thread::sleep_for(std::chrono::milliseconds(3 + i % 11));
        p.Pause();
    }
    p.PlayFrom(0);
    std::this_thread::sleep_for(300ms);
    // The clock thread must be finished before `p` goes out of scope, because it reads from the
    // player unit until then.
    done = true;
    clock.join();
    // 4410 frames, a third of the 300 ms just slept, which leaves room for a slow start.
    EXPECT_GT(p.PlayTime(), 0.1 * 44100) << "it did not play";
    EXPECT_GT(reads.load(), 40);
}

TEST(AudioGraphPlaying, ARegionDroppedInsideABlockingReadNeitherWaitsNorFreesUnderIt) {
    Source source{toneWav(10)};
    auto player = std::make_unique<Player>(source);
    player->PlayFrom(0);
    // Lets playback get going first, so that the read caught below belongs to a running player.
    std::this_thread::sleep_for(100ms);
    {
        std::unique_lock lock(source.mutex);
        source.armed = true;
        // Waiting releases the mutex so that Read can take it and report back. The 60 seconds are
        // only a ceiling; the wait ends as soon as a read is blocked.
        ASSERT_TRUE(source.changed.wait_for(lock, 60s, [&] { return source.blocked; }))
            << "the reading thread never read again";
    }
    // The calls return while the read is still blocked: had one waited for it, it would wait
    // until the test lets the read go, which the test does only afterwards.
    std::promise<void> called;
    std::future<void> returned = called.get_future();
    // Run on a thread of its own so that a call that hangs shows up as a timeout below instead of
    // stalling the test.
    std::thread caller([&] {
        player->Pause();
        player->PlayFrom(44100);  // a new reader waits its turn behind the blocked read
        player->Dispose();
        called.set_value();
    });
    EXPECT_EQ(returned.wait_for(60s), std::future_status::ready)
        << "a dispose waited for the host's read";
    // Dispose has closed the file by now, yet the blocked read still uses the Source, so the
    // release procedure must not have run.
    EXPECT_FALSE(source.released) << "the file went while a read was inside";
    {
        std::lock_guard lock(source.mutex);
        // Set before the join, so that even a caller stuck behind the read could finish and be
        // joined.
        source.release = true;
        source.changed.notify_all();
    }
    caller.join();
    // The file may be let go on another thread some time after the read returns, so this polls for
    // up to 6000 * 10 ms, one minute. It also keeps `source` alive until then.
    for (int i = 0; i < 6000 && !source.released; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(source.released) << "the reading thread kept the file";
    EXPECT_EQ(source.readsAfterRelease.load(), 0);
    // Dispose has already cleared `graph`, so the destructor has nothing left to take down.
    player.reset();
}

}  // namespace
