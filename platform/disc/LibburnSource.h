#pragma once
// A libburn data source over one track's producer: libburn's writing thread reads the
// track sector by sector, and each read is one request to the producer.
#include "disc/Track.h"

namespace burn {
struct burn_source;
}

namespace platform::disc::libburn {

// A new source (libburn reference count 1) reading the track's length in blocks; the
// caller hands its reference on with burn_source_free.
burn::burn_source* newProducerSource(TrackRef track);

}  // namespace platform::disc::libburn
