#pragma once
// The process's Java VM, found without a load hook: the desktop library is loaded as a
// dependency of the libraries that link it, so no JNI_OnLoad of its own ever runs.
#include <jni.h>

namespace platform::ui {

// The VM of this process, or null when the process runs none.
JavaVM* processJavaVM();

}  // namespace platform::ui
