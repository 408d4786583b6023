// The converter's input callback over a real file: a request never reads more packet
// data than the read state's input buffer holds, and describes what it read.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "FileDataSource.h"
#include "src/callbacks.h"

namespace {

namespace fs = std::filesystem;

// Opens a fresh MP3 for each test through the data source. The open file calls back into source_,
// so source_ must outlive file_.
class ConverterCallback : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/convcallback-XXXXXX";
        dir_ = mkdtemp(tmpl);
        path_ = dir_ / "tone.mp3";
        std::string command =
            "ffmpeg -nostdin -v error -y -f lavfi -i 'sine=d=3' -c:a libmp3lame -b:a 320k '" +
            path_.string() + "'";
        // A failed ASSERT in here skips the test body, but gtest still runs TearDown, which is why
        // that checks file_ before closing it.
        ASSERT_EQ(std::system(command.c_str()), 0);
        source_ = std::make_unique<FileDataSource>(path_.c_str());
        ASSERT_EQ(source_->Open(), 0);
        ASSERT_EQ(AudioFileOpenWithCallbacks(source_.get(), AudioFileReadCallback, nullptr,
                                             AudioFileSizeCallback, nullptr, 0, &file_),
                  noErr);
        // The largest packet sets the smallest usable buffer. At 320 kb/s and 44.1 kHz a frame is
        // at most 1045 bytes.
        UInt32 size = sizeof maxPacket_;
        ASSERT_EQ(
            AudioFileGetProperty(file_, kAudioFilePropertyMaximumPacketSize, &size, &maxPacket_),
            noErr);
        ASSERT_GT(maxPacket_, 0u);
    }
    void TearDown() override {
        // The file is closed before its source goes, since it holds a raw pointer to it.
        if (file_) AudioFileClose(file_);
        source_.reset();
        fs::remove_all(dir_);
    }

    // The state borrows the buffer's memory, so the vector must outlive it and must not be resized
    // meanwhile. mNextPacket keeps its initial value, from which the first test reads the whole
    // file.
    AudioFileReadState state(std::vector<std::uint8_t>& buffer) {
        AudioFileReadState s;
        s.mAudioFile = file_;
        s.mInputBuffer = buffer.data();
        s.mInputBufferSize = static_cast<UInt32>(buffer.size());
        s.mMaxPacketSize = maxPacket_;
        AudioStreamBasicDescription format{};
        UInt32 size = sizeof format;
        AudioFileGetProperty(file_, kAudioFilePropertyDataFormat, &size, &format);
        s.mChannels = format.mChannelsPerFrame;
        return s;
    }

    fs::path dir_, path_;
    std::unique_ptr<FileDataSource> source_;
    AudioFileID file_ = nullptr;
    UInt32 maxPacket_ = 0;
};

TEST_F(ConverterCallback, ARequestReadsOnlyWhatFitsTheInputBuffer) {
    // A buffer for many packets, one that is no round multiple of a packet, and the tightest:
    // exactly one largest packet, so one packet a request. With packets of 1045 bytes, 5000 allows
    // 4.
    for (UInt32 bufferSize : {32768u, 5000u, maxPacket_}) {
        std::vector<std::uint8_t> buffer(bufferSize);
        AudioFileReadState s = state(buffer);
        UInt64 total = 0;
        for (;;) {
            // Far more than the three-second file holds, so the buffer or the end of the file sets
            // the limit. The callback overwrites the count, hence a new one each time.
            UInt32 packets = 10000;
            AudioBufferList list{1, {{0, 0, nullptr}}};
            AudioStreamPacketDescription* descriptions = nullptr;
            ASSERT_EQ(AudioConverterReadCallback(nullptr, &packets, &list, &descriptions, &s),
                      noErr);
            // The end of the file is no error: it shows as success with zero packets.
            if (packets == 0) break;
            EXPECT_LE(packets, bufferSize / maxPacket_);
            EXPECT_LE(list.mBuffers[0].mDataByteSize, bufferSize);
            EXPECT_EQ(list.mBuffers[0].mData, buffer.data());
            EXPECT_EQ(list.mBuffers[0].mNumberChannels, 1u);  // the tone is mono
            ASSERT_NE(descriptions, nullptr);
            // Offsets count from the start of this request's data, not of the file, and packets
            // lie back to back, so their sizes add up to the buffer's byte count.
            SInt64 offset = 0;
            for (UInt32 i = 0; i < packets; ++i) {
                EXPECT_EQ(descriptions[i].mStartOffset, offset);
                offset += descriptions[i].mDataByteSize;
            }
            EXPECT_EQ(offset, SInt64(list.mBuffers[0].mDataByteSize));
            total += packets;
        }
        UInt64 count = 0;
        UInt32 size = sizeof count;
        ASSERT_EQ(
            AudioFileGetProperty(file_, kAudioFilePropertyAudioDataPacketCount, &size, &count),
            noErr);
        // Equal totals for each buffer size mean that the limit neither drops nor repeats packets
        // between requests.
        EXPECT_EQ(total, count) << "buffer " << bufferSize;
        EXPECT_EQ(s.mNextPacket, SInt64(count));
    }
}

TEST_F(ConverterCallback, AFailedPacketReadIsHandedBack) {
    std::vector<std::uint8_t> buffer(32768);
    AudioFileReadState s = state(buffer);
    // A negative packet number makes the file read itself fail.
    s.mNextPacket = -5;
    UInt32 packets = 4;
    AudioBufferList list{1, {{0, 0, nullptr}}};
    EXPECT_EQ(AudioConverterReadCallback(nullptr, &packets, &list, nullptr, &s),
              kAudioFileInvalidPacketOffsetError);
    // The count must fall from 4 to 0 along with the error, so a caller does not take the request
    // for data.
    EXPECT_EQ(packets, 0u);
}

}  // namespace
