#pragma once
// Makes one browser view for a Java Pagelet on the main thread, for the length of one
// createNSViewLongImpl call.
#include <jni.h>

class Pagelet;

class WebKitProvider {
public:
    // Makes the global reference to the caller that the view will keep.
    WebKitProvider(JNIEnv* env, jobject caller);
    ~WebKitProvider();
    WebKitProvider(const WebKitProvider&) = delete;
    WebKitProvider& operator=(const WebKitProvider&) = delete;

    // The new view (null when there is no main thread to make it on). The caller waits
    // for the main thread, or makes it at once when it is the main thread.
    Pagelet* createPagelet();

private:
    void createPageletHelper();

    JNIEnv* env_;
    jobject jref;
    Pagelet* webkit = nullptr;
};
