#pragma once
// Makes one browser view for a Java Pagelet on the main thread, for the length of one
// createNSViewLongImpl call.
#include <jni.h>

#include <memory>

#include "GlobalRef.h"

class Pagelet;

class WebKitProvider {
public:
    // Makes the global reference to the caller, which the view takes over.
    WebKitProvider(JNIEnv* env, jobject caller);
    WebKitProvider(const WebKitProvider&) = delete;
    WebKitProvider& operator=(const WebKitProvider&) = delete;

    // The new view (null when there is no main thread to make it on). The caller waits
    // for the main thread, or makes it at once when it is the main thread.
    std::shared_ptr<Pagelet> createPagelet();

private:
    void createPageletHelper();

    GlobalRef jref;  // ours until the view takes it
    std::shared_ptr<Pagelet> webkit;
};
