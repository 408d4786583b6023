// Test-only: counts the JVM's JNI global references through JVMTI, so a test can show
// that a job leaves none behind. Never installed.
#include <jni.h>
#include <jvmti.h>

namespace {

jvmtiEnv* jvmti = nullptr;

jint JNICALL countGlobalRoot(jvmtiHeapReferenceKind kind, const jvmtiHeapReferenceInfo*, jlong,
                             jlong, jlong, jlong*, jlong*, jint, void* count) {
    if (kind == JVMTI_HEAP_REFERENCE_JNI_GLOBAL) ++*static_cast<jint*>(count);
    return 0;  // roots only: nothing below them is visited
}

}  // namespace

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    if (vm->GetEnv(reinterpret_cast<void**>(&jvmti), JVMTI_VERSION_1_2) != JNI_OK) return JNI_ERR;
    jvmtiCapabilities capabilities{};
    capabilities.can_tag_objects = 1;
    if (jvmti->AddCapabilities(&capabilities) != JVMTI_ERROR_NONE) return JNI_ERR;
    return JNI_VERSION_1_6;
}

// The number of JNI global references now, or -1 when JVMTI cannot tell.
extern "C" JNIEXPORT jint JNICALL Java_nativetest_GlobalRefs_count(JNIEnv*, jclass) {
    jvmtiHeapCallbacks callbacks{};
    callbacks.heap_reference_callback = countGlobalRoot;
    jint count = 0;
    if (jvmti->FollowReferences(0, nullptr, nullptr, &callbacks, &count) != JVMTI_ERROR_NONE) {
        return -1;
    }
    return count;
}
