#pragma once
// A layout track for the disc tests: a producer and its length in 2352-byte blocks.
#include <cstdint>
#include <memory>

#include "disc/Keys.h"
#include "disc/Track.h"

inline platform::disc::TrackRef audioTrack(std::shared_ptr<platform::disc::TrackProducer> producer,
                                           std::int64_t blocks) {
    using namespace platform::disc;
    TrackRef track = Track::initWithProducer(std::move(producer));
    platform::Dictionary properties;
    properties.set(DRTrackLengthKey, platform::Value::integer(blocks));
    properties.set(DRBlockSizeKey, platform::Value::integer(2352));
    track->setProperties(properties);
    return track;
}
