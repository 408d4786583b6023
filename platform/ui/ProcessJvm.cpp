#include "ui/ProcessJvm.h"

#include <dlfcn.h>

namespace platform::ui {

namespace {

using GetCreatedVMs = jint (*)(JavaVM**, jsize, jsize*);

GetCreatedVMs findGetCreatedVMs() {
    // The launcher loads libjvm globally; an embedder may not, so ask for the loaded
    // library by name as well (never loading one).
    if (void* symbol = dlsym(RTLD_DEFAULT, "JNI_GetCreatedJavaVMs")) {
        return reinterpret_cast<GetCreatedVMs>(symbol);
    }
    void* jvmLibrary = dlopen("libjvm.so", RTLD_LAZY | RTLD_NOLOAD);
    if (!jvmLibrary) return nullptr;
    void* symbol = dlsym(jvmLibrary, "JNI_GetCreatedJavaVMs");
    dlclose(jvmLibrary);  // only drops the count taken by RTLD_NOLOAD
    return reinterpret_cast<GetCreatedVMs>(symbol);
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
