#pragma once
// A real burner driven through libburn. Facts come from the scan; the drive is grabbed
// for each query, eject and burn, and let go afterwards.
#include <atomic>
#include <string>

#include "disc/Device.h"
#include "disc/Libburn.h"

namespace platform::disc::libburn {

class LibburnDrive : public Device {
public:
    explicit LibburnDrive(ScannedDrive scanned) : scanned_(std::move(scanned)) {}
    const std::string& address() const { return scanned_.address; }

    Dictionary info() override;
    Dictionary status() override;
    bool ejectMedia() override;
    bool writesCD() override { return scanned_.writesCDR || scanned_.writesCDRW; }
    std::unique_ptr<Recording> record(std::vector<TrackRef> layout,
                                      const BurnSettings& settings) override;

private:
    ScannedDrive scanned_;
    std::atomic<double> lastSpeed_{0};  // the speed the last burn asked for; 0 until then
};

}  // namespace platform::disc::libburn
