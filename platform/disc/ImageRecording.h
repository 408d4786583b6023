#pragma once
// One burn into a disc image, on a thread of its own: pulls each track's blocks from its
// producer one request at a time, in layout order, and writes them as raw audio sectors.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "disc/Device.h"
#include "disc/RecordingStatus.h"

namespace platform::disc {

class ImageRecording : public Recording {
public:
    struct Plan {
        std::string cuePath, binPath;
        std::vector<TrackRef> layout;
        BurnSettings settings;
        double maximumSpeed = 0;  // kilobytes per second
        bool mediumLoaded = true;
    };

    // Blocks a producer is asked for at a time (fewer at the end of a track).
    static constexpr std::uint32_t kBlocksPerRequest = 10;
    // Written after the last track, at the burn's pace: 90 seconds of audio.
    static constexpr std::uint64_t kLeadOutBlocks = 6750;

    // busy is set while the thread runs (the recorder keeps its tray shut meanwhile).
    ImageRecording(Plan plan, std::shared_ptr<std::atomic<bool>> busy);
    ~ImageRecording() override;

    Dictionary status() const override { return status_.snapshot(); }
    void abort() override;

private:
    void run();
    std::optional<std::string> check() const;
    // The track's blocks through its producer into the image; an error text on failure.
    std::optional<std::string> recordTrack(std::size_t index, class ImageFiles* files);
    // Waits until `bytes` would have been written at the burn's pace; false when aborted.
    bool pace(std::uint64_t bytes);
    bool aborted() const;

    Plan plan_;
    std::shared_ptr<std::atomic<bool>> busy_;
    RecordingStatus status_;
    double bytesPerSecond_ = 0;  // 0: as fast as possible
    std::chrono::steady_clock::time_point start_;
    std::uint64_t bytesWritten_ = 0;
    std::vector<std::uint8_t> buffer_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool aborted_ = false;
    std::thread thread_;  // last: starts once everything above is ready
};

}  // namespace platform::disc
