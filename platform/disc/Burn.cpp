/*
 * Runs one recording for each burn: writeLayout turns the properties into settings, passes them
 * with the layout to the device and keeps the recording it gets back. From then on status and
 * abort forward to that recording. The properties are read at that moment, so setting them later
 * does not change the recording.
 */
#include "disc/Burn.h"

#include "disc/Keys.h"
#include "disc/RecordingStatus.h"

namespace platform::disc {
namespace {

// Stands in for a recording that could not start at all.
class FailedRecording : public Recording {
public:
    explicit FailedRecording(const std::string& text) { status_.fail(text); }
    Dictionary status() const override { return status_.snapshot(); }
    void abort() override {}

private:
    RecordingStatus status_;
};

}  // namespace

std::shared_ptr<Burn> Burn::burnForDevice(DeviceRef device) {
    return std::make_shared<Burn>(std::move(device));
}

Burn::~Burn() = default;

BurnSettings Burn::settings() const {
    BurnSettings settings;
    // A key that is missing or holds no number falls back to the default here.
    settings.requestedSpeed = properties_.number(DRBurnRequestedSpeedKey).value_or(0);
    settings.underrunProtection = properties_.boolean(DRBurnUnderrunProtectionKey).value_or(true);
    settings.testing = properties_.boolean(DRBurnTestingKey).value_or(false);
    settings.verify = properties_.boolean(DRBurnVerifyDiscKey).value_or(false);
    return settings;
}

void Burn::writeLayout(std::vector<TrackRef> layout) {
    // The recording is never cleared, so an ended or failed one also blocks a second start.
    if (recording_) return;
    if (!device_) {
        // Keeping the failure as a recording lets the caller learn of it by polling status, as
        // with any other.
        recording_ = std::make_unique<FailedRecording>("There is no device to burn with.");
        return;
    }
    recording_ = device_->record(std::move(layout), settings());
}

Dictionary Burn::status() const {
    if (recording_) return recording_->status();
    Dictionary status;
    status.set(DRStatusStateKey, Value(String(DRStatusStateNone)));
    return status;
}

void Burn::abort() {
    if (recording_) recording_->abort();
}

}  // namespace platform::disc
