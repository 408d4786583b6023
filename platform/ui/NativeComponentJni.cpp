// The Java side's natives of com.vmq.melotrax.pc.ui.NativeComponent.
#include <jni.h>

#include "ui/CanvasWindow.h"
#include "ui/ComponentBridge.h"

using platform::ui::AWTCocoaComponent;
using platform::ui::BridgeId;

extern "C" {

// Java carries the component's pointer in a jlong. It must come from an AWTCocoaComponent pointer,
// as the cast checks nothing. The id returned is what the other natives take as their bridge.
JNIEXPORT jlong JNICALL Java_com_vmq_melotrax_pc_ui_NativeComponent_nativeOpen(JNIEnv*, jclass,
                                                                               jlong view) {
    auto* component = reinterpret_cast<AWTCocoaComponent*>(static_cast<intptr_t>(view));
    return platform::ui::openBridge(component);
}

JNIEXPORT void JNICALL Java_com_vmq_melotrax_pc_ui_NativeComponent_nativeSend(JNIEnv* env, jclass,
                                                                              jlong bridge,
                                                                              jint message,
                                                                              jobject content) {
    // The content is a local reference that ends with this native call; work that outlives the
    // call needs a global reference.
    platform::ui::sendToBridge(env, static_cast<BridgeId>(bridge), message, content);
}

// An instance native, unlike the others: the canvas is the component itself, used to find the X
// window and handed to the bridge together with the callback's method id. True means that a window
// was found and attachBridge was called.
JNIEXPORT jboolean JNICALL Java_com_vmq_melotrax_pc_ui_NativeComponent_nativeAttach(
    JNIEnv* env, jobject canvas, jlong bridge, jdouble hostScale) {
    // The class declaring this native: its loader finds it.
    static jmethodID tookFocus = [env] {
        jclass component = env->FindClass("com/vmq/melotrax/pc/ui/NativeComponent");
        jmethodID method =
            component ? env->GetMethodID(component, "viewTookFocus", "(I)V") : nullptr;
        // A method id is not a reference and stays valid while its class is loaded, so the class
        // reference can go.
        if (component) env->DeleteLocalRef(component);
        // A failed lookup leaves a Java exception pending, which would disturb the JNI calls
        // below. The lookup runs once, and a null result is kept for later calls too.
        if (!method) env->ExceptionClear();
        return method;
    }();
    unsigned long window = platform::ui::canvasXWindow(env, canvas);
    // Zero means there is no X window to attach to; Java gets false and the bridge is not touched.
    if (!window) return JNI_FALSE;
    platform::ui::attachBridge(env, static_cast<BridgeId>(bridge), window, hostScale, canvas,
                               tookFocus);
    return JNI_TRUE;
}

JNIEXPORT void JNICALL Java_com_vmq_melotrax_pc_ui_NativeComponent_nativeFocus(JNIEnv*, jclass,
                                                                               jlong bridge,
                                                                               jboolean take,
                                                                               jint wishesSeen) {
    // The wishesSeen value goes on unchanged whether the focus is taken or returned.
    platform::ui::focusBridge(static_cast<BridgeId>(bridge), take == JNI_TRUE, wishesSeen);
}

JNIEXPORT void JNICALL Java_com_vmq_melotrax_pc_ui_NativeComponent_nativeSetScale(
    JNIEnv*, jclass, jlong bridge, jdouble hostScale) {
    platform::ui::scaleBridge(static_cast<BridgeId>(bridge), hostScale);
}

JNIEXPORT void JNICALL Java_com_vmq_melotrax_pc_ui_NativeComponent_nativeDetach(JNIEnv*, jclass,
                                                                                jlong bridge) {
    platform::ui::detachBridge(static_cast<BridgeId>(bridge));
}

JNIEXPORT void JNICALL Java_com_vmq_melotrax_pc_ui_NativeComponent_nativeSetVisible(
    JNIEnv*, jclass, jlong bridge, jboolean visible) {
    platform::ui::showBridge(static_cast<BridgeId>(bridge), visible == JNI_TRUE);
}

}  // extern "C"
