#pragma once
// A burner that writes its burns into a BIN/CUE disc image. It behaves like a drive with
// a blank CD-R loaded; ejecting opens the tray (no medium), ejecting again closes it on a
// fresh blank. Attached only when the platform layer is told to (Devices.cpp).
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "disc/Device.h"
#include "disc/Keys.h"

namespace platform::disc {

class ImageRecorder : public Device {
public:
    // cuePath: where the CUE sheet goes; the image beside it, named like it with ".bin".
    explicit ImageRecorder(std::string cuePath);

    const std::string& cuePath() const { return cuePath_; }
    static std::string binPathFor(const std::string& cuePath);

    Dictionary info() override;
    Dictionary status() override;
    bool ejectMedia() override;
    bool writesCD() override { return true; }
    std::unique_ptr<Recording> record(std::vector<TrackRef> layout,
                                      const BurnSettings& settings) override;

    static constexpr double kMaximumSpeed = 52 * kCD1xSpeed;
    static constexpr std::int64_t kBlankBlocks = 359849;  // an 80-minute CD-R

private:
    std::string cuePath_;
    std::mutex mutex_;
    bool mediumLoaded_ = true;
    std::shared_ptr<std::atomic<bool>> recording_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace platform::disc
