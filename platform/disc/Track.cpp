/*
 * Builds tracks around a producer and reads their sizes from the properties, replacing values that
 * make no sense as counts.
 */
#include "disc/Track.h"

#include "disc/Keys.h"

namespace platform::disc {

std::shared_ptr<Track> Track::initWithProducer(std::shared_ptr<TrackProducer> producer) {
    if (!producer) return nullptr;
    return std::make_shared<Track>(std::move(producer));
}

std::uint64_t Track::lengthInBlocks() const {
    auto blocks = properties_.integer(DRTrackLengthKey).value_or(0);
    // Without the test, -1 would turn into a huge unsigned length.
    return blocks > 0 ? static_cast<std::uint64_t>(blocks) : 0;
}

std::uint32_t Track::blockSize() const {
    auto size = properties_.integer(DRBlockSizeKey).value_or(kAudioBlockSize);
    return size > 0 ? static_cast<std::uint32_t>(size) : kAudioBlockSize;
}

}  // namespace platform::disc
