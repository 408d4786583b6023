#include "ui/ProcessJvm.h"

#include <dlfcn.h>

#include "ui/LoadedLibrary.h"

namespace platform::ui {

namespace {

using GetCreatedVMs = jint (*)(JavaVM**, jsize, jsize*);

GetCreatedVMs findGetCreatedVMs() {
    // The launcher loads libjvm globally; an embedder may not, so ask the loaded library too.
    if (void* symbol = dlsym(RTLD_DEFAULT, "JNI_GetCreatedJavaVMs")) {
        return reinterpret_cast<GetCreatedVMs>(symbol);
    }
    return reinterpret_cast<GetCreatedVMs>(loadedSymbol("libjvm.so", "JNI_GetCreatedJavaVMs"));
}

}  // namespace

JavaVM* processJavaVM() {
    GetCreatedVMs getCreated = findGetCreatedVMs();
    if (!getCreated) return nullptr;
    JavaVM* vm = nullptr;
    jsize count = 0;
    if (getCreated(&vm, 1, &count) != JNI_OK || count < 1) return nullptr;
    return vm;
}

}  // namespace platform::ui
