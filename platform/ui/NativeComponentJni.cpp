// The Java side's natives of com.vmq.melotrax.pc.ui.NativeComponent.
#include <jni.h>

#include "ui/CanvasWindow.h"
#include "ui/ComponentBridge.h"

using platform::ui::AWTCocoaComponent;
using platform::ui::BridgeId;

extern "C" {

JNIEXPORT jlong JNICALL Java_com_vmq_melotrax_pc_ui_NativeComponent_nativeOpen(JNIEnv*, jclass,
                                                                               jlong view) {
    auto* component = reinterpret_cast<AWTCocoaComponent*>(static_cast<intptr_t>(view));
    return platform::ui::openBridge(component);
}

JNIEXPORT void JNICALL Java_com_vmq_melotrax_pc_ui_NativeComponent_nativeSend(JNIEnv* env, jclass,
                                                                              jlong bridge,
                                                                              jint message,
                                                                              jobject content) {
    platform::ui::sendToBridge(env, static_cast<BridgeId>(bridge), message, content);
}

JNIEXPORT jboolean JNICALL Java_com_vmq_melotrax_pc_ui_NativeComponent_nativeAttach(JNIEnv* env,
                                                                                    jobject canvas,
                                                                                    jlong bridge) {
    unsigned long window = platform::ui::canvasXWindow(env, canvas);
    if (!window) return JNI_FALSE;
    platform::ui::attachBridge(static_cast<BridgeId>(bridge), window);
    return JNI_TRUE;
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
