/*
 * Builds a Java String array from native strings, or returns null when the class or the array
 * cannot be had.
 */
#include "JNIHelpers.h"
#include "JniScoped.h"

jobjectArray getAsJavaStringArray(JNIEnv* env, const platform::StringArray& strings) {
    LocalRef<jclass> stringClass(env, env->FindClass("java/lang/String"));
    if (!stringClass) return nullptr;
    auto count = static_cast<jsize>(strings.size());
    jobjectArray array = env->NewObjectArray(count, stringClass.get(), nullptr);
    if (!array) return nullptr;
    for (jsize i = 0; i < count; ++i) {
        // Dropped on each turn, so a long list does not pile up local references; the array keeps
        // the strings alive.
        LocalRef<jstring> element(env, getAsJavaString(env, strings[static_cast<std::size_t>(i)]));
        env->SetObjectArrayElement(array, i, element.get());
    }
    return array;
}
