#pragma once
// The state of one recording as the burn reports it: written by the recorder's thread,
// read by whoever polls. Once done or failed it stays so.
#include <mutex>
#include <string>

#include "disc/Dictionary.h"

namespace platform::disc {

class RecordingStatus {
public:
    // Ignored once the recording has ended.
    void setState(std::u16string_view state);
    void fail(const std::string& errorText);
    void finish();

    bool ended() const;
    // DRStatusStateKey, plus DRErrorStatusKey with the error text when failed.
    Dictionary snapshot() const;

private:
    mutable std::mutex mutex_;
    String state_ = String(u"DRStatusStatePreparing");
    std::string errorText_;
};

}  // namespace platform::disc
