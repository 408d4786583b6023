/*
 * Keeps a recording's state behind one mutex, where the first final state, done or failed, wins
 * over any later one.
 */
#include "disc/RecordingStatus.h"

#include "disc/Keys.h"
#include "foundation/Text.h"

namespace platform::disc {
namespace {

bool isFinal(const String& state) {
    return state == DRStatusStateDone || state == DRStatusStateFailed;
}

}  // namespace

void RecordingStatus::setState(std::u16string_view state) {
    // Test and write share one lock, so a done and a failure arriving together cannot overwrite
    // each other.
    std::lock_guard lock(mutex_);
    if (!isFinal(state_)) state_ = String(state);
}

void RecordingStatus::fail(const std::string& errorText) {
    std::lock_guard lock(mutex_);
    if (isFinal(state_)) return;
    state_ = String(DRStatusStateFailed);
    errorText_ = errorText;
}

void RecordingStatus::finish() {
    // Takes no lock itself: setState() locks mutex_, which is not recursive.
    setState(DRStatusStateDone);
}

bool RecordingStatus::ended() const {
    std::lock_guard lock(mutex_);
    return isFinal(state_);
}

Dictionary RecordingStatus::snapshot() const {
    std::lock_guard lock(mutex_);
    Dictionary status;
    status.set(DRStatusStateKey, Value(state_));
    if (state_ == DRStatusStateFailed) {
        Dictionary error;
        error.set(DRErrorStatusErrorStringKey, Value(fromUtf8(errorText_)));
        status.set(DRErrorStatusKey, Value(std::move(error)));
    }
    return status;
}

}  // namespace platform::disc
