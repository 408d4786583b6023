// The JNI surface of com.vmq.melotrax.pc.browser.osx.Pagelet. Handles are the boundary
// kit's (Handles.h): 0 and a released handle name no view, and each export answers as for 0.
#include <memory>

#include "Handles.h"
#include "JNIHelpers.h"
#include "JavaMethods.h"
#include "MethodTable.h"
#include "Pagelet.h"
#include "WebKitProvider.h"
#include "log/SystemLog.h"

jmethodID canNavigateToUrlMethod = nullptr;
jmethodID createNewWindowMethod = nullptr;

namespace {

struct Lookup {
    jmethodID* id;
    JavaMethod method;
};

// In this order; the first one missing ends the lookups.
const Lookup kLookups[] = {
    {&canNavigateToUrlMethod, {"canNavigateToUrl", "(Ljava/lang/String;[B)Z"}},
    {&receiveNavigationMessageMethod, {"receiveNavigationMessage", "(ILjava/lang/String;)V"}},
    {&getBridgeMessageParamAsStringMethod,
     {"getBridgeMessageParamAsString", "(Ljava/lang/Object;I)Ljava/lang/String;"}},
    {&createNewWindowMethod, {"createNewWindow", "()J"}},
};

}  // namespace

extern "C" {

JNIEXPORT jlong JNICALL
Java_com_vmq_melotrax_pc_browser_osx_Pagelet_createNSViewLongImpl(JNIEnv* env, jobject self) {
    WebKitProvider provider(env, self);
    std::shared_ptr<Pagelet> view = provider.createPagelet();
    return view ? Pagelet::adopt(std::move(view)) : 0;
}

JNIEXPORT void JNICALL Java_com_vmq_melotrax_pc_browser_osx_Pagelet_releaseNSView(JNIEnv*, jobject,
                                                                                  jlong handle) {
    NSLog("Releasing WebKit");
    // Quiet at once; destroyed on the main thread when its last share goes (now, or when a
    // callback of the view that runs now has returned).
    if (std::shared_ptr<Pagelet> view = Handles<Pagelet>::release(handle)) view->release();
}

JNIEXPORT void JNICALL Java_com_vmq_melotrax_pc_browser_osx_Pagelet_initJavaMethods(JNIEnv* env,
                                                                                    jclass cls) {
    for (const Lookup& lookup : kLookups) {
        // The Java caller sees the NoSuchMethodError.
        *lookup.id = lookUpMethod(env, cls, lookup.method, IfMissing::kLeaveForJavaCaller);
        if (!*lookup.id) return;
    }
}

JNIEXPORT jstring JNICALL Java_com_vmq_melotrax_pc_browser_osx_Pagelet_getURL(JNIEnv* env, jobject,
                                                                              jlong handle) {
    // The URL as the main thread last saw it: the caller never waits for the main thread,
    // which may itself be waiting for the caller (a host callback releasing the view).
    std::shared_ptr<Pagelet> view = Handles<Pagelet>::find(handle);
    return view ? getAsJavaString(env, view->mainFrameURL()) : nullptr;
}

}  // extern "C"
