/*
 * Moves audio bytes from a Java object into the recorder's native buffer, with one Java byte array
 * reused between requests. The factory pins the source and finds its read method; later
 * produceDataForTrack takes leftover bytes first and calls Java only when they do not fill the
 * request. The Java array may be longer than the present request, so one read can bring more than
 * was asked for, and that excess waits in surplus. Bytes therefore leave in the order the source
 * gave them.
 */
#include "TrackDataProducer.h"

#include <algorithm>
#include <cstring>

#include "BrokenContract.h"
#include "BurnController.h"
#include "JNIHelpers.h"
#include "JavaCall.h"
#include "JavaThread.h"
#include "JniScoped.h"
#include "LogInt.h"
#include "MethodTable.h"
#include "log/SystemLog.h"

std::shared_ptr<TrackDataProducer> TrackDataProducer::initWithDataSource(
    jobject dataSource, JNIEnv* env, unsigned trackIndex, unsigned trackLenInSeconds,
    unsigned trackLenInBytes, std::shared_ptr<BurnController> burnController) {
    if (!dataSource || !env) return nullptr;
    // The producer keeps using the source after this call, on the recorder's thread, where a JNI
    // local reference would not be valid.
    GlobalRef dsObjRef(env, dataSource);
    if (!dsObjRef) return nullptr;
    // The descriptor means a method that takes a byte[] and returns an int, the number of bytes
    // stored.
    jmethodID dsMIdRead = lookUpMethodOf(env, dsObjRef.get(), {"a", "([B)I"});
    if (!dsMIdRead) {
        reportBrokenContract("dsMIdRead");
        return nullptr;
    }
    // The handle is copied out here because dsObjRef is moved into the producer on the next line.
    jobject logRef = dsObjRef.get();
    auto producer = std::make_shared<TrackDataProducer>(std::move(dsObjRef), dsMIdRead, trackIndex,
                                                        trackLenInSeconds, trackLenInBytes,
                                                        std::move(burnController));
    NSLog(
        "TrackDataProducer.initWithDataSource(): trackIndex=%i, dsObjRef=%i, "
        "trackLengthInSeconds=%i, trackLengthInBytes=%i",
        producer->trackIndex, asLogInt(logRef), producer->trackLengthInSeconds,
        producer->trackLengthInBytes);
    return producer;
}

TrackDataProducer::TrackDataProducer(GlobalRef dsObjRef, jmethodID dsMIdRead, unsigned trackIndex,
                                     unsigned trackLenInSeconds, unsigned trackLenInBytes,
                                     std::shared_ptr<BurnController> burnController)
    : dsObjRef(std::move(dsObjRef)),
      dsMIdRead(dsMIdRead),
      trackLengthInBytes(trackLenInBytes),
      trackLengthInSeconds(static_cast<int>(trackLenInSeconds)),
      trackIndex(static_cast<int>(trackIndex)),
      burnCtrl(std::move(burnController)) {}

TrackDataProducer::~TrackDataProducer() {
    NSLog("TrackDataProducer::dealloc - CALLED");
}

bool TrackDataProducer::ensureReadBuffer(JNIEnv* env, std::uint32_t length) {
    // The array grows but does not shrink: after a 4096-byte request, one for 2048 gets the same
    // 4096-byte array.
    if (byteBuffer && static_cast<std::uint32_t>(byteBufferLength) >= length) return true;
    NSLog("Allocating read buffer of size %i bytes", length);
    LocalRef<jbyteArray> array(env, env->NewByteArray(static_cast<jsize>(length)));
    if (!array) {
        // A failed allocation leaves a Java exception pending, and most JNI calls are not allowed
        // until it is cleared.
        clearPendingException(env);
        return false;
    }
    GlobalRef global(env, array.get());
    if (!global) return false;
    // Both fields change together, after the new reference is known to exist, so a failure leaves
    // the old buffer and its length matching.
    byteBuffer = std::move(global);
    byteBufferLength = static_cast<int>(length);
    return true;
}

std::optional<std::uint32_t> TrackDataProducer::readFromSource(JNIEnv* env, std::uint32_t length,
                                                               std::uint64_t address) {
    if (!ensureReadBuffer(env, length)) return std::nullopt;
    // The source sees the whole array and is not told the length, so it may fill all
    // byteBufferLength bytes.
    std::optional<jint> answer =
        JavaCall(env).call<jint>(dsObjRef.get(), dsMIdRead, byteBuffer.get());
    if (!answer) {
        NSLog("JavaDataSource read error: bufferLength=%i, address=%qi", length,
              static_cast<long long>(address));
        return std::nullopt;
    }
    // -1 (the end of the data) and any other negative answer deliver nothing; no source
    // can have stored more than its array holds.
    return static_cast<std::uint32_t>(std::clamp<jint>(*answer, 0, byteBufferLength));
}

std::uint32_t TrackDataProducer::produceDataForTrack(platform::disc::Track&, std::uint8_t* buffer,
                                                     std::uint32_t length, std::uint64_t address,
                                                     std::uint32_t, std::uint32_t*) {
    JNIEnv* env = currentJNIEnv();
    if (!env) {
        NSLog("Retrieving Java Env failed");
        return 0;
    }
    auto fromSurplus = static_cast<std::uint32_t>(std::min<std::size_t>(surplus.size(), length));
    std::uint32_t held = 0;  // bytes of this read in the Java array
    // With 4096 bytes read for a 2048-byte request, 2048 go out and 2048 become surplus; the next
    // 2048-byte request is then met here without calling Java.
    if (fromSurplus < length) {
        std::optional<std::uint32_t> read = readFromSource(env, length, address);
        if (!read) return 0;  // the surplus stays for the next request
        held = *read;
    }
    std::uint32_t fromRead = std::min(held, length - fromSurplus);
    std::uint32_t delivered = fromSurplus + fromRead;
    if (fromSurplus > 0) {  // an empty vector's data() may be null, which memcpy must not get
        std::memcpy(buffer, surplus.data(), fromSurplus);
        // When a read took place, the surplus was shorter than the request, so this empties it and
        // the resize below cannot mix old bytes with new.
        surplus.erase(surplus.begin(), surplus.begin() + fromSurplus);
    }
    // Only the needed bytes are copied out of the Java array; it is never written back.
    if (fromRead > 0) {
        env->GetByteArrayRegion(static_cast<jbyteArray>(byteBuffer.get()), 0,
                                static_cast<jsize>(fromRead),
                                reinterpret_cast<jbyte*>(buffer + fromSurplus));
    }
    if (held > fromRead) {
        surplus.resize(held - fromRead);
        env->GetByteArrayRegion(static_cast<jbyteArray>(byteBuffer.get()),
                                static_cast<jsize>(fromRead), static_cast<jsize>(held - fromRead),
                                reinterpret_cast<jbyte*>(surplus.data()));
    }
    // The recorder gets a full buffer even at the end of the data, but progress counts the
    // delivered bytes without this padding.
    std::memset(buffer + delivered, 0, length - delivered);
    burnCtrl->handleTrackProgressForIndex(trackIndex, delivered, trackLengthInBytes);
    return length;
}
