// Test-only: drives libDiscwright's TrackDataProducer with chosen request lengths from a
// native thread, as a recorder would, so its buffer and copy rules can be seen from Java.
#include <jni.h>

#include <thread>
#include <vector>

#include "BurnController.h"
#include "TrackDataProducer.h"
#include "disc/Track.h"

// The buffers the producer filled, one after the other; results[i] gets its answer to
// request i. Null when no producer could be made for the data source.
extern "C" JNIEXPORT jbyteArray JNICALL
Java_nativetest_ProducerProbe_produce(JNIEnv* env, jclass, jobject controller, jobject dataSource,
                                      jint trackLength, jintArray lengths, jintArray results) {
    auto burnController = BurnController::initWithBurnController(controller, env);
    auto producer = TrackDataProducer::initWithDataSource(
        dataSource, env, 0, 0, static_cast<unsigned>(trackLength), burnController);
    if (!producer) return nullptr;
    jsize count = env->GetArrayLength(lengths);
    std::vector<jint> requested(static_cast<std::size_t>(count));
    env->GetIntArrayRegion(lengths, 0, count, requested.data());
    std::vector<jint> answers;
    std::vector<std::uint8_t> produced;
    auto track = platform::disc::Track::initWithProducer(producer);
    std::thread recorder([&] {
        for (jint length : requested) {
            std::vector<std::uint8_t> buffer(static_cast<std::size_t>(length), 0xEE);
            std::uint32_t flags = 0;
            answers.push_back(static_cast<jint>(producer->produceDataForTrack(
                *track, buffer.data(), static_cast<std::uint32_t>(length), produced.size(), 2352,
                &flags)));
            produced.insert(produced.end(), buffer.begin(), buffer.end());
        }
    });
    recorder.join();
    track.reset();
    producer.reset();  // teardown on this Java thread, as at the end of a burn job
    env->SetIntArrayRegion(results, 0, count, answers.data());
    jbyteArray bytes = env->NewByteArray(static_cast<jsize>(produced.size()));
    env->SetByteArrayRegion(bytes, 0, static_cast<jsize>(produced.size()),
                            reinterpret_cast<const jbyte*>(produced.data()));
    return bytes;
}
