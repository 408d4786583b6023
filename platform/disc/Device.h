#pragma once
// A disc burner: fixed facts (info), current state (status), eject, and recordings of a
// layout. Device objects are shared; a holder keeps the device alive.
#include <memory>
#include <vector>

#include "disc/Dictionary.h"
#include "disc/Track.h"

namespace platform::disc {

// What a burn asks of the recorder, read from the burn's properties.
struct BurnSettings {
    double requestedSpeed = 0;  // kilobytes per second; 0 or less: as fast as the device can
    bool underrunProtection = true;
    bool testing = false;
    bool verify = false;
};

// One running or ended recording. Its thread calls the layout's producers; destroying
// the recording stops that work and waits for it.
class Recording {
public:
    virtual ~Recording() = default;
    virtual Dictionary status() const = 0;
    virtual void abort() = 0;
};

class Device {
public:
    virtual ~Device() = default;

    // The attached burners at the moment of the call, in a stable order. The same burner
    // is the same object as long as someone holds it.
    static std::vector<std::shared_ptr<Device>> devices();

    virtual Dictionary info() = 0;
    virtual Dictionary status() = 0;
    virtual bool ejectMedia() = 0;
    virtual bool writesCD() = 0;

    // Starts recording the layout on a thread and returns at once. Never null: a
    // recording that cannot start reports the failed state.
    virtual std::unique_ptr<Recording> record(std::vector<TrackRef> layout,
                                              const BurnSettings& settings) = 0;
};

using DeviceRef = std::shared_ptr<Device>;

}  // namespace platform::disc
