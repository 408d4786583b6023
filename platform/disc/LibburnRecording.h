#pragma once
// One burn on a libburn drive: the audio session is written by libburn's own thread,
// which reads the producers; the state is libburn's drive state, read when polled.
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "disc/Device.h"
#include "disc/Libburn.h"
#include "disc/LibburnDisc.h"
#include "disc/RecordingStatus.h"

namespace burn {
struct burn_write_opts;
}

namespace platform::disc::libburn {

class LibburnRecording : public Recording {
public:
    LibburnRecording(const ScannedDrive& drive, std::vector<TrackRef> layout,
                     const BurnSettings& settings);
    // Cancels a burn still running and waits until the drive is idle.
    ~LibburnRecording() override;

    Dictionary status() const override;
    void abort() override;

    // The write options libburn is given (null when the drive could not be grabbed).
    burn::burn_write_opts* options() const { return options_; }
    const LibburnDisc& disc() const { return *disc_; }

private:
    std::optional<std::string> start(const ScannedDrive& drive, const BurnSettings& settings);
    bool running() const;

    std::vector<TrackRef> layout_;
    std::unique_ptr<GrabbedDrive> drive_;
    std::unique_ptr<LibburnDisc> disc_;
    burn::burn_write_opts* options_ = nullptr;
    bool started_ = false;
    std::atomic<bool> aborted_{false};
    mutable RecordingStatus ended_;  // set once the drive is idle again
};

}  // namespace platform::disc::libburn
