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

// Shows the view inside the Canvas's X window (asynchronous, in order with messages).
void attachBridge(BridgeId id, unsigned long canvasWindow);

// Takes the view out of the Canvas's window; returns once it is out.
void detachBridge(BridgeId id);

void showBridge(BridgeId id, bool visible);

}  // namespace platform::ui
