#pragma once
// Feeds one audio track of a burn from its Java data source: each request of the recorder
// pulls up to the requested bytes through the source's read, zero-fills the rest of the
// buffer and tells the controller how many bytes the Java side delivered.
#include <jni.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "GlobalRef.h"
#include "disc/Track.h"

class BurnController;

class TrackDataProducer : public platform::disc::TrackProducer {
public:
    // Nothing when the data source or the environment is null, or the source has no read.
    static std::shared_ptr<TrackDataProducer> initWithDataSource(
        jobject dataSource, JNIEnv* env, unsigned trackIndex, unsigned trackLenInSeconds,
        unsigned trackLenInBytes, std::shared_ptr<BurnController> burnController);

    TrackDataProducer(GlobalRef dsObjRef, jmethodID dsMIdRead, unsigned trackIndex,
                      unsigned trackLenInSeconds, unsigned trackLenInBytes,
                      std::shared_ptr<BurnController> burnController);
    ~TrackDataProducer() override;
    TrackDataProducer(const TrackDataProducer&) = delete;
    TrackDataProducer& operator=(const TrackDataProducer&) = delete;

    // On the recorder's thread: exactly `length` bytes (Java data, then zeros), or 0 when
    // the read failed. Bytes a read delivered beyond its request go out first next time.
    std::uint32_t produceDataForTrack(platform::disc::Track& track, std::uint8_t* buffer,
                                      std::uint32_t length, std::uint64_t address,
                                      std::uint32_t blockSize, std::uint32_t* flags) override;

private:
    // Makes the read buffer hold at least `length` bytes; false when it cannot be made.
    bool ensureReadBuffer(JNIEnv* env, std::uint32_t length);
    // One read into the read buffer: the bytes it holds now, or nothing when the read threw.
    std::optional<std::uint32_t> readFromSource(JNIEnv* env, std::uint32_t length,
                                                std::uint64_t address);

    GlobalRef dsObjRef;
    jmethodID dsMIdRead;
    GlobalRef byteBuffer;  // a byte[]: made on the recorder's thread, reused
    int byteBufferLength = 0;
    // Taken from the data source beyond a request (the read buffer is longer than it);
    // these belong to the track before anything the source delivers next.
    std::vector<std::uint8_t> surplus;
    std::uint32_t trackLengthInBytes;
    int trackLengthInSeconds;
    int trackIndex;
    std::shared_ptr<BurnController> burnCtrl;
};
