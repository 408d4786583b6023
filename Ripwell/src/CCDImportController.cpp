/*
 * Calls the Java listener's methods by name and signature. The environment and the listener
 * reference are borrowed, so an object must stay on the thread that made it and within the native
 * call that supplied the listener.
 */
#include "src/CCDImportController.h"

#include <cstdio>

#include "JavaCall.h"
#include "MethodTable.h"

// The listener must not be null, because GetObjectClass needs an object.
CCDImportController::CCDImportController(JNIEnv* env, jobject listener)
    : mEnv(env), mListener(listener), mListenerClass(env, env->GetObjectClass(listener)) {}

CCDImportController::~CCDImportController() = default;

jmethodID CCDImportController::Method(const char* name, const char* signature) {
    jmethodID method = lookUpMethod(mEnv, mListenerClass.get(), {name, signature});
    if (!method)
        std::fprintf(stderr, "*** ERROR *** listener has no method %s%s\n", name, signature);
    return method;
}

void CCDImportController::HandleProgress(int status, int track, int trackPercent,
                                         int totalPercent) {
    JavaCall(mEnv).callVoid(mListener, Method("handleProgress", "(IIII)V"), status, track,
                            trackPercent, totalPercent);
}

void CCDImportController::HandleError(int zero, int status) {
    JavaCall(mEnv).callVoid(mListener, Method("handleError", "(II)V"), zero, status);
}

bool CCDImportController::WasCancelled() {
    std::optional<jboolean> cancelled =
        JavaCall(mEnv).call<jboolean>(mListener, Method("wasCancelled", "()Z"));
    // An empty answer compares unequal to JNI_TRUE, so a call that yields no result counts as not
    // cancelled.
    return cancelled == JNI_TRUE;
}
