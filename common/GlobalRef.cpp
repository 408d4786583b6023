/*
 * Deleting needs a JNIEnv, so a thread that cannot be attached leaves the reference alive.
 */
#include "GlobalRef.h"

#include "JniScoped.h"
#if !defined(JNIH_LIB_SONELLE)
#include "log/SystemLog.h"
#endif

void GlobalRef::reset() {
    // Cleared before the drop, so a repeated reset finds nothing.
    dropGlobalRef(std::exchange(ref_, nullptr));
}

void dropGlobalRef(jobject globalRef) {
    if (!globalRef) return;
    JniAttachment attachment;
    if (attachment.status() != JNI_OK) {
#if !defined(JNIH_LIB_SONELLE)
        NSLog("Could not attach to JVM");  // libSonelle's copy says nothing
#endif
        return;
    }
    if (attachment.env()) attachment.env()->DeleteGlobalRef(globalRef);
}
