#pragma once
// The X window of an AWT Canvas, through JAWT while its drawing surface is locked.
#include <jni.h>

#include "ui/Export.h"

namespace platform::ui {

// 0 (with a log line) when the Canvas has no native peer yet or JAWT is missing. Exported
// for the tests' probe, which measures where the X server has a Canvas.
DESKTOP_API unsigned long canvasXWindow(JNIEnv* env, jobject canvas);

}  // namespace platform::ui
