#pragma once
// Inside the desktop library: the views shown by Java NativeComponents, by bridge id
// (never by address, so a dead id can never reach a newer view).
#include <jni.h>

#include <cstdint>

#include "ui/Component.h"

namespace platform::ui {

using BridgeId = std::int64_t;

// Registers a view for a component; 0 when there is no main thread to show it on.
BridgeId openBridge(AWTCocoaComponent* view);

// Queues the message for the view's awtMessage on the main thread; never waits.
void sendToBridge(JNIEnv* env, BridgeId id, jint message, jobject content);

// What the bridge calls on the Java NativeComponent, on the main thread.
struct CanvasCalls {
    // (I)V, with the wish's serial: the view took the keyboard or asks for it, so that
    // AWT's focus owner is the Canvas.
    jmethodID tookFocus = nullptr;
    // ()V: AWT's own window took the keyboard from the view (its focus request, a window
    // manager's activation) without AWT's focus moving on; the Canvas gives it back.
    jmethodID lostKeys = nullptr;
};

// Shows the view inside the Canvas's X window (asynchronous, in order with messages).
// hostScale: the JDK's UI scale for the Canvas (device pixels per user-space pixel).
// canvas: the Java NativeComponent, told through `calls`.
void attachBridge(JNIEnv* env, BridgeId id, unsigned long canvasWindow, double hostScale,
                  jobject canvas, CanvasCalls calls);

// The Canvas moved to a screen of another UI scale.
void scaleBridge(BridgeId id, double hostScale);

// Takes the view out of the Canvas's window; returns once it is out.
void detachBridge(BridgeId id);

void showBridge(BridgeId id, bool visible);

// AWT's focus owner is the Canvas again (its window was activated again after a click
// into the view): the view gets the keyboard (take), or AWT's focus moved on: the
// keyboard leaves the view (a view that does not have it keeps nothing). wishesSeen: the
// last wish's serial Java had seen; a take older than the latest wish is dropped.
void focusBridge(BridgeId id, bool take, int wishesSeen);

}  // namespace platform::ui
