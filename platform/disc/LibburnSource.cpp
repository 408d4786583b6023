/*
 * Lets libburn pull a track's bytes from its producer. newProducerSource() hangs a ProducerSource
 * on a burn_source, and the callbacks reach it through source->data. Reads advance position
 * towards size; freeState() deletes the state when libburn drops the source.
 */
#include "disc/LibburnSource.h"

#include <libburn/libburn.h>
// libburn declares its C API inside namespace burn when compiled as C++.
using namespace burn;

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "disc/Keys.h"

namespace platform::disc::libburn {
namespace {

struct ProducerSource {
    TrackRef track;
    off_t size = 0;
    off_t position = 0;
};

ProducerSource* stateOf(burn_source* source) {
    return static_cast<ProducerSource*>(source->data);
}

int readFromProducer(burn_source* source, unsigned char* buffer, int size) {
    ProducerSource& state = *stateOf(source);
    if (size <= 0 || state.position >= state.size) return 0;
    // The last read is cut to what is left: with size 5000 and position 4000, a request for 2352
    // bytes asks for 1000.
    auto length = static_cast<std::uint32_t>(std::min<off_t>(size, state.size - state.position));
    std::uint32_t flags = 0;
    std::uint32_t produced = state.track->producer().produceDataForTrack(
        *state.track, buffer, length, static_cast<std::uint64_t>(state.position), kAudioBlockSize,
        &flags);
    // A producer that gives nothing has failed; libburn ends the burn on -1.
    if (produced == 0 || produced > length) return -1;
    state.position += produced;
    return static_cast<int>(produced);
}

off_t sizeOf(burn_source* source) {
    return stateOf(source)->size;
}

int setSize(burn_source* source, off_t size) {
    // Moves the end at which readFromProducer() stops.
    stateOf(source)->size = size;
    return 1;
}

void freeState(burn_source* source) {
    delete stateOf(source);
}

}  // namespace

burn_source* newProducerSource(TrackRef track) {
    // Allocated with calloc because libburn releases the struct with free().
    auto* source = static_cast<burn_source*>(std::calloc(1, sizeof(burn_source)));
    if (!source) return nullptr;
    auto state = std::make_unique<ProducerSource>();
    // Must come before the move below, which empties track.
    state->size = static_cast<off_t>(track->lengthInBlocks() * kAudioBlockSize);
    state->track = std::move(track);
    source->refcount = 1;
    // libburn turns to read_xt only when read is null.
    source->read = nullptr;
    source->version = 1;
    source->read_xt = readFromProducer;
    source->get_size = sizeOf;
    source->set_size = setSize;
    source->free_data = freeState;
    source->data = state.release();  // freed by freeState when libburn drops the source
    return source;
}

}  // namespace platform::disc::libburn
