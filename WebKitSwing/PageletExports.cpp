// The JNI surface of com.vmq.melotrax.pc.browser.osx.Pagelet.
#include <optional>

#include "JNIHelpers.h"
#include "JavaMethods.h"
#include "Pagelet.h"
#include "WebKitProvider.h"
#include "log/SystemLog.h"

jmethodID canNavigateToUrlMethod = nullptr;
jmethodID createNewWindowMethod = nullptr;

namespace {

// One lookup; false (exception pending) when the class lacks the method.
bool lookUp(JNIEnv* env, jclass cls, jmethodID& id, const char* name, const char* signature) {
    id = env->GetMethodID(cls, name, signature);
    if (env->ExceptionCheck()) {
        id = nullptr;
        return false;
    }
    return id != nullptr;
}

}  // namespace

extern "C" {

JNIEXPORT jlong JNICALL
Java_com_vmq_melotrax_pc_browser_osx_Pagelet_createNSViewLongImpl(JNIEnv* env, jobject self) {
    WebKitProvider provider(env, self);
    Pagelet* view = provider.createPagelet();
    return view ? view->handle() : 0;
}

JNIEXPORT void JNICALL Java_com_vmq_melotrax_pc_browser_osx_Pagelet_releaseNSView(JNIEnv*, jobject,
                                                                                  jlong handle) {
    NSLog("Releasing WebKit");
    if (handle) Pagelet::fromHandle(handle)->release();
}

JNIEXPORT void JNICALL Java_com_vmq_melotrax_pc_browser_osx_Pagelet_initJavaMethods(JNIEnv* env,
                                                                                    jclass cls) {
    lookUp(env, cls, canNavigateToUrlMethod, "canNavigateToUrl", "(Ljava/lang/String;[B)Z") &&
        lookUp(env, cls, receiveNavigationMessageMethod, "receiveNavigationMessage",
               "(ILjava/lang/String;)V") &&
        lookUp(env, cls, getBridgeMessageParamAsStringMethod, "getBridgeMessageParamAsString",
               "(Ljava/lang/Object;I)Ljava/lang/String;") &&
        lookUp(env, cls, createNewWindowMethod, "createNewWindow", "()J");
}

JNIEXPORT jstring JNICALL Java_com_vmq_melotrax_pc_browser_osx_Pagelet_getURL(JNIEnv* env, jobject,
                                                                              jlong handle) {
    if (!handle) return nullptr;
    // The URL as the main thread last saw it: the caller never waits for the main thread,
    // which may itself be waiting for the caller (a host callback releasing the view).
    return getAsJavaString(env, Pagelet::fromHandle(handle)->mainFrameURL());
}

}  // extern "C"
