/*
 * Records one audio session on a libburn drive. The constructor does the whole setup through
 * start() and turns a setup error into a failed ended_, so the caller learns of it from status().
 * After a successful start, status() reports the drive's own state until the drive is idle, then
 * settles the outcome in ended_ once. The destructor waits for an idle drive before it frees
 * libburn's objects.
 */
#include "disc/LibburnRecording.h"

#include <libburn/libburn.h>
// libburn declares its C API inside namespace burn when compiled as C++.
using namespace burn;

#include <chrono>
#include <cmath>
#include <thread>

#include "disc/Keys.h"
#include "disc/LibburnMapping.h"

namespace platform::disc::libburn {

LibburnRecording::LibburnRecording(const ScannedDrive& drive, std::vector<TrackRef> layout,
                                   const BurnSettings& settings)
    : layout_(std::move(layout)) {
    disc_ = std::make_unique<LibburnDisc>(layout_);
    if (auto error = start(drive, settings)) ended_.fail(*error);
}

std::optional<std::string> LibburnRecording::start(const ScannedDrive& scanned,
                                                   const BurnSettings& settings) {
    if (layout_.empty()) return "The layout holds no tracks.";
    if (!disc_->get()) return "libburn could not build the audio session.";
    auto lock = lockLibrary();
    drive_ = std::make_unique<GrabbedDrive>(scanned.address);
    if (!*drive_) return "The drive " + scanned.address + " cannot be opened: " + lastFailureText();
    options_ = burn_write_opts_new(drive_->get());
    if (!options_) return "libburn could not make write options.";
    if (scanned.sao) {
        burn_write_opts_set_write_type(options_, BURN_WRITE_SAO, BURN_BLOCK_SAO);
    } else {
        // BURN_WRITE_NONE means that no write type fits the session; reasons then says why.
        char reasons[BURN_REASONS_LEN] = {};
        if (burn_write_opts_auto_write_type(options_, disc_->get(), reasons, 0) ==
            BURN_WRITE_NONE) {
            return std::string("The drive cannot write this session: ") + reasons;
        }
    }
    burn_write_opts_set_simulate(options_, settings.testing ? 1 : 0);
    burn_write_opts_set_underrun_proof(options_, settings.underrunProtection ? 1 : 0);
    // Zero asks libburn for the highest speed; a request of 1411.5 is rounded to 1412.
    int speed =
        settings.requestedSpeed > 0 ? static_cast<int>(std::lround(settings.requestedSpeed)) : 0;
    burn_drive_set_speed(drive_->get(), 0, speed);
    char reasons[BURN_REASONS_LEN] = {};
    if (burn_precheck_write(options_, disc_->get(), reasons, 1) <= 0) {
        return std::string("The drive cannot write this session: ") + reasons;
    }
    burn_disc_write(options_, disc_->get());
    // Set only here, so that running() and abort() touch drive_ only after a write was handed to
    // libburn.
    started_ = true;
    return std::nullopt;
}

bool LibburnRecording::running() const {
    // started_ is tested first because drive_ is null when start() returned before grabbing.
    return started_ && burn_drive_get_status(drive_->get(), nullptr) != BURN_DRIVE_IDLE;
}

Dictionary LibburnRecording::status() const {
    if (!ended_.ended()) {
        // drive_ is set here: each early return of start() has already failed ended_ in the
        // constructor.
        int state = burn_drive_get_status(drive_->get(), nullptr);
        if (state != BURN_DRIVE_IDLE) {
            Dictionary status;
            status.set(DRStatusStateKey, Value(String(burnStateFor(state))));
            return status;
        }
        // A cancelled burn ends as done; the caller knows it asked for the abort.
        if (burn_drive_wrote_well(drive_->get()) || aborted_) {
            ended_.finish();
        } else {
            auto lock = lockLibrary();
            ended_.fail(lastFailureText());
        }
    }
    return ended_.snapshot();
}

void LibburnRecording::abort() {
    // Set before the cancel, so a poll that finds the drive idle because of it settles on done.
    aborted_ = true;
    if (started_) burn_drive_cancel(drive_->get());
}

LibburnRecording::~LibburnRecording() {
    if (running()) {
        burn_drive_cancel(drive_->get());
        while (running()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    auto lock = lockLibrary();
    // Null when start() failed before making the options; freed before the drive they were made
    // for.
    if (options_) burn_write_opts_free(options_);
    drive_.reset();
}

}  // namespace platform::disc::libburn
