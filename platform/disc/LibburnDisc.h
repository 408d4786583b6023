#pragma once
// A layout as a libburn disc: one session, one BURN_AUDIO track of 2352-byte blocks per
// layout track, each fed by its producer. Owns the disc (and through it the session,
// tracks and sources).
#include <vector>

#include "disc/Track.h"

namespace burn {
struct burn_disc;
}

namespace platform::disc::libburn {

class LibburnDisc {
public:
    explicit LibburnDisc(const std::vector<TrackRef>& layout);
    ~LibburnDisc();
    LibburnDisc(const LibburnDisc&) = delete;
    LibburnDisc& operator=(const LibburnDisc&) = delete;

    // Null when libburn could not make the disc.
    burn::burn_disc* get() const { return disc_; }

private:
    burn::burn_disc* disc_ = nullptr;
};

}  // namespace platform::disc::libburn
