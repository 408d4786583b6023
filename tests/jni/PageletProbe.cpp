// Hands libPagelet's initJavaMethods export any class, as the Java side cannot.
#include <jni.h>

extern "C" JNIEXPORT void JNICALL
Java_com_vmq_melotrax_pc_browser_osx_Pagelet_initJavaMethods(JNIEnv* env, jclass cls);

extern "C" JNIEXPORT void JNICALL
Java_nativetest_PageletProbe_initJavaMethodsOn(JNIEnv* env, jclass, jclass browserClass) {
    Java_com_vmq_melotrax_pc_browser_osx_Pagelet_initJavaMethods(env, browserClass);
}
