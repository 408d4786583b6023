#include "src/CCDImportController.h"

#include <cstdio>

#include "src/JniScope.h"

CCDImportController::CCDImportController(JNIEnv* env, jobject listener)
    : mEnv(env), mListener(listener), mListenerClass(env->GetObjectClass(listener)) {}

CCDImportController::~CCDImportController() {
    if (mListenerClass) mEnv->DeleteLocalRef(mListenerClass);
}

jmethodID CCDImportController::Method(const char* name, const char* signature) {
    jmethodID method = mEnv->GetMethodID(mListenerClass, name, signature);
    if (!method) {
        mEnv->ExceptionClear();
        std::fprintf(stderr, "*** ERROR *** listener has no method %s%s\n", name, signature);
    }
    return method;
}

void CCDImportController::HandleProgress(int status, int track, int trackPercent,
                                         int totalPercent) {
    if (jmethodID method = Method("handleProgress", "(IIII)V")) {
        mEnv->CallVoidMethod(mListener, method, status, track, trackPercent, totalPercent);
        clearPendingException(mEnv);
    }
}

void CCDImportController::HandleError(int zero, int status) {
    if (jmethodID method = Method("handleError", "(II)V")) {
        mEnv->CallVoidMethod(mListener, method, zero, status);
        clearPendingException(mEnv);
    }
}

bool CCDImportController::WasCancelled() {
    jmethodID method = Method("wasCancelled", "()Z");
    if (!method) return false;
    jboolean cancelled = mEnv->CallBooleanMethod(mListener, method);
    if (clearPendingException(mEnv)) return false;
    return cancelled == JNI_TRUE;
}
