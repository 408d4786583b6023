/*
 * Presents a simulated CD burner: fixed capabilities, a medium that is either a blank CD-R or
 * absent, and burns that run as ImageRecording threads. The mutex guards only the loaded flag,
 * while the atomic busy flag is shared with each recording, which raises it on construction and
 * lowers it when its run ends. status() and record() both read the loaded flag, so ejecting
 * changes what is reported and whether the next burn passes its checks.
 */
#include "disc/ImageRecorder.h"

#include "disc/ImageRecording.h"
#include "disc/Keys.h"

namespace platform::disc {
namespace {

// The speeds a drive of this kind offers for a blank CD-R, in multiples of 1x.
constexpr int kSpeedFactors[] = {4, 8, 16, 24, 32, 40, 48, 52};

Dictionary blankCDR() {
    Dictionary media;
    media.set(DRDeviceMediaTypeKey, Value(String(DRDeviceMediaTypeCDR)));
    media.set(DRDeviceMediaIsBlankKey, Value::boolean(true));
    media.set(DRDeviceMediaBlocksFreeKey, Value::integer(ImageRecorder::kBlankBlocks));
    return media;
}

}  // namespace

ImageRecorder::ImageRecorder(std::string cuePath) : cuePath_(std::move(cuePath)) {}

// The match is case-sensitive and needs at least one character before the suffix: "mix.cue" gives
// "mix.bin", but "MIX.CUE" gives "MIX.CUE.bin" and ".cue" gives ".cue.bin".
std::string ImageRecorder::binPathFor(const std::string& cuePath) {
    const std::string suffix = ".cue";
    if (cuePath.size() > suffix.size() &&
        cuePath.compare(cuePath.size() - suffix.size(), suffix.size(), suffix) == 0) {
        return cuePath.substr(0, cuePath.size() - suffix.size()) + ".bin";
    }
    return cuePath + ".bin";
}

Dictionary ImageRecorder::info() {
    Dictionary capabilities;
    capabilities.set(DRDeviceCanWriteCDKey, Value::boolean(true));
    capabilities.set(DRDeviceCanTestWriteCDKey, Value::boolean(true));
    capabilities.set(DRDeviceCanUnderrunProtectCDKey, Value::boolean(true));
    Dictionary info;
    info.set(DRDeviceVendorNameKey, Value(String(u"IMAGE")));
    info.set(DRDeviceProductNameKey, Value(String(u"CD Recorder")));
    info.set(DRDeviceWriteCapabilitiesKey, Value(std::move(capabilities)));
    return info;
}

Dictionary ImageRecorder::status() {
    std::lock_guard lock(mutex_);
    Dictionary status;
    // With the tray open only the state is reported; speed and media keys are absent, so readers
    // must not expect them.
    if (!mediumLoaded_) {
        status.set(DRDeviceMediaStateKey, Value(String(DRDeviceMediaStateNone)));
        return status;
    }
    ValueList speeds;
    for (int factor : kSpeedFactors) speeds.push_back(Value::real(factor * kCD1xSpeed));
    status.set(DRDeviceMediaStateKey, Value(String(DRDeviceMediaStateMediaPresent)));
    status.set(DRDeviceMaximumWriteSpeedKey, Value::real(kMaximumSpeed));
    status.set(DRDeviceCurrentWriteSpeedKey, Value::real(kMaximumSpeed));
    status.set(DRDeviceBurnSpeedsKey, Value(std::move(speeds)));
    status.set(DRDeviceMediaInfoKey, Value(blankCDR()));
    return status;
}

bool ImageRecorder::ejectMedia() {
    // The tray stays locked while a burn runs, as on a drive.
    if (*recording_) return false;
    std::lock_guard lock(mutex_);
    mediumLoaded_ = !mediumLoaded_;
    return true;
}

std::unique_ptr<Recording> ImageRecorder::record(std::vector<TrackRef> layout,
                                                 const BurnSettings& settings) {
    bool loaded;
    {
        // The flag is copied under the lock and judged later by the recording's own check, so a
        // missing medium surfaces as a failed burn, not as a null result here.
        std::lock_guard lock(mutex_);
        loaded = mediumLoaded_;
    }
    ImageRecording::Plan plan{cuePath_, binPathFor(cuePath_), std::move(layout),
                              settings, kMaximumSpeed,        loaded};
    return std::make_unique<ImageRecording>(std::move(plan), recording_);
}

}  // namespace platform::disc
