// Test-only: keeps the process's main thread busy, so a test can queue work behind it.
#include <jni.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "ui/MainThread.h"

namespace {

// A main thread held until the test lets it go: what is queued behind it has surely not
// run before then, however slow the machine.
struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
};

// A test that fails before it lets the main thread go does not hang the process for good.
constexpr auto kLongestHold = std::chrono::seconds(120);

std::mutex gatesMutex;
std::map<jlong, std::shared_ptr<Gate>> gates;
jlong lastGate = 0;

}  // namespace

extern "C" JNIEXPORT jboolean JNICALL Java_nativetest_MainThreadProbe_block(JNIEnv*, jclass,
                                                                            jint millis) {
    if (!platform::ui::startMainThread()) return JNI_FALSE;
    return platform::ui::performOnMainThread(
               [millis] { std::this_thread::sleep_for(std::chrono::milliseconds(millis)); }, false)
               ? JNI_TRUE
               : JNI_FALSE;
}

// Returns once everything queued to the main thread before it has run.
extern "C" JNIEXPORT jboolean JNICALL Java_nativetest_MainThreadProbe_drain(JNIEnv*, jclass) {
    if (!platform::ui::startMainThread()) return JNI_FALSE;
    return platform::ui::performOnMainThread([] {}, true) ? JNI_TRUE : JNI_FALSE;
}

// Queues a wait on the main thread that lasts until release(id); 0 when there is no main thread.
extern "C" JNIEXPORT jlong JNICALL Java_nativetest_MainThreadProbe_hold0(JNIEnv*, jclass) {
    if (!platform::ui::startMainThread()) return 0;
    auto gate = std::make_shared<Gate>();
    jlong id;
    {
        std::lock_guard lock(gatesMutex);
        id = ++lastGate;
        gates[id] = gate;
    }
    platform::ui::performOnMainThread(
        [gate] {
            std::unique_lock lock(gate->mutex);
            gate->opened.wait_for(lock, kLongestHold, [&] { return gate->open; });
        },
        false);
    return id;
}

extern "C" JNIEXPORT void JNICALL Java_nativetest_MainThreadProbe_release(JNIEnv*, jclass,
                                                                          jlong id) {
    std::shared_ptr<Gate> gate;
    {
        std::lock_guard lock(gatesMutex);
        auto found = gates.find(id);
        if (found == gates.end()) return;
        gate = found->second;
        gates.erase(found);
    }
    std::lock_guard lock(gate->mutex);
    gate->open = true;
    gate->opened.notify_all();
}
