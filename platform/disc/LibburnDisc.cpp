#include "disc/LibburnDisc.h"

#include <libburn/libburn.h>
// libburn declares its C API inside namespace burn when compiled as C++.
using namespace burn;

#include "disc/LibburnSource.h"

namespace platform::disc::libburn {
namespace {

// Adds one audio track to the session; false when libburn refuses.
bool addAudioTrack(burn_session* session, const TrackRef& layoutTrack) {
    burn_track* track = burn_track_create();
    if (!track) return false;
    // Pad the last sector with zeros; the bytes go unswapped, as the producer gives them.
    burn_track_define_data(track, 0, 0, 1, BURN_AUDIO);
    burn_track_set_byte_swap(track, 0);
    burn_source* source = newProducerSource(layoutTrack);
    bool ok = source && burn_track_set_source(track, source) == BURN_SOURCE_OK &&
              burn_session_add_track(session, track, BURN_POS_END) != 0;
    if (source) burn_source_free(source);  // the track holds its own reference
    burn_track_free(track);                // the session holds its own reference
    return ok;
}

}  // namespace

LibburnDisc::LibburnDisc(const std::vector<TrackRef>& layout) {
    burn_disc* disc = burn_disc_create();
    burn_session* session = burn_session_create();
    bool ok = disc && session && burn_disc_add_session(disc, session, BURN_POS_END) != 0;
    for (const TrackRef& track : layout) {
        if (!ok) break;
        ok = addAudioTrack(session, track);
    }
    if (session) burn_session_free(session);  // the disc holds its own reference
    if (ok) {
        disc_ = disc;
    } else if (disc) {
        burn_disc_free(disc);
    }
}

LibburnDisc::~LibburnDisc() {
    if (disc_) burn_disc_free(disc_);
}

}  // namespace platform::disc::libburn
