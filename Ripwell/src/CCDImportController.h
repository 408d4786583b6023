#pragma once
// The bridge to the Java import listener: progress, the job's outcome and the cancel
// question, each looked up anew on the listener's class and called on the job's thread.
#include <jni.h>

#include "JniLocalRef.h"

class CCDImportController {
public:
    CCDImportController(JNIEnv* env, jobject listener);
    CCDImportController(const CCDImportController&) = delete;
    CCDImportController& operator=(const CCDImportController&) = delete;
    ~CCDImportController();

    void HandleProgress(int status, int track, int trackPercent, int totalPercent);
    void HandleError(int zero, int status);
    bool WasCancelled();

private:
    jmethodID Method(const char* name, const char* signature);

    JNIEnv* mEnv;
    jobject mListener;
    LocalRef<jclass> mListenerClass;
};
