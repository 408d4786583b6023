#pragma once
// A track of a burn layout: its properties and the producer that supplies its data.
#include <cstdint>
#include <memory>

#include "disc/Dictionary.h"

namespace platform::disc {

class Track;

// Supplies a track's bytes on the recorder's thread, one request at a time, in layout
// order. A result of 0 is a failure to produce data.
class TrackProducer {
public:
    virtual ~TrackProducer() = default;
    virtual std::uint32_t produceDataForTrack(Track& track, std::uint8_t* buffer,
                                              std::uint32_t length, std::uint64_t address,
                                              std::uint32_t blockSize, std::uint32_t* flags) = 0;
};

class Track {
public:
    // Nothing without a producer. The track keeps the producer until it is freed.
    static std::shared_ptr<Track> initWithProducer(std::shared_ptr<TrackProducer> producer);

    const Dictionary& properties() const { return properties_; }
    void setProperties(Dictionary properties) { properties_ = std::move(properties); }
    TrackProducer& producer() const { return *producer_; }

    // Read from the properties: the length in blocks (0 when unset or negative) and the
    // block size (the audio block size when unset).
    std::uint64_t lengthInBlocks() const;
    std::uint32_t blockSize() const;

    explicit Track(std::shared_ptr<TrackProducer> producer) : producer_(std::move(producer)) {}

private:
    std::shared_ptr<TrackProducer> producer_;
    Dictionary properties_;
};

using TrackRef = std::shared_ptr<Track>;

}  // namespace platform::disc
