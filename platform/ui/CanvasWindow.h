#pragma once
// The X window of an AWT Canvas, through JAWT while its drawing surface is locked.
#include <jni.h>

namespace platform::ui {

// 0 (with a log line) when the Canvas has no native peer yet or JAWT is missing.
unsigned long canvasXWindow(JNIEnv* env, jobject canvas);

}  // namespace platform::ui
