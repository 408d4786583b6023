/*
 * Detaches an armed thread from the JVM in the destructor of a thread-local object, as the thread
 * ends.
 */
#include "ThreadDetach.h"

#include "JNIHelpers.h"

namespace {

struct JvmDetachAtExit {
    bool armed = false;
    ~JvmDetachAtExit() {
        if (armed && jvm) jvm->DetachCurrentThread();
    }
};

thread_local JvmDetachAtExit detachAtExit;

}  // namespace

void DetachFromJvmAtThreadExit() {
    detachAtExit.armed = true;
}
