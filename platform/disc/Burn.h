#pragma once
// A burn of one layout onto one device: properties, the start, polling and abort.
#include <memory>
#include <vector>

#include "disc/Device.h"

namespace platform::disc {

class Burn {
public:
    static std::shared_ptr<Burn> burnForDevice(DeviceRef device);
    explicit Burn(DeviceRef device) : device_(std::move(device)) {}
    // Stops a recording still running and waits for its thread.
    ~Burn();
    Burn(const Burn&) = delete;
    Burn& operator=(const Burn&) = delete;

    const Dictionary& properties() const { return properties_; }
    void setProperties(Dictionary properties) { properties_ = std::move(properties); }

    // Starts the burn on the recorder's thread and returns at once. A second call while
    // one recording exists is refused (reported through status).
    void writeLayout(std::vector<TrackRef> layout);
    // DRStatusStateKey and, when failed, DRErrorStatusKey; DRStatusStateNone before the start.
    Dictionary status() const;
    void abort();

private:
    BurnSettings settings() const;

    DeviceRef device_;
    Dictionary properties_;
    std::unique_ptr<Recording> recording_;
};

}  // namespace platform::disc
