#include "JNIHelpers.h"
#include "JniScoped.h"
#if !defined(JNIH_LIB_SONELLE)
#include "log/SystemLog.h"
#endif

int deleteGlobalRef(jobject globalRef) {
    JniAttachment attachment;
    if (attachment.status() != JNI_OK) {
#if !defined(JNIH_LIB_SONELLE)
        NSLog("Could not attach to JVM");
#endif
        return 0;
    }
    if (attachment.env() && globalRef) attachment.env()->DeleteGlobalRef(globalRef);
    return 0;
}
