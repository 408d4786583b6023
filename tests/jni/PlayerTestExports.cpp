// Test-only: the real createPlayer export of libSonelle, reached with any object as the
// data source (Java's types would only let a dS through).
#include <jni.h>

extern "C" JNIEXPORT jlong JNICALL Java_com_vmq_melotrax_pc_player_MacPlayerProxy_createPlayer(
    JNIEnv* env, jobject self, jobject dataSource);

extern "C" JNIEXPORT jlong JNICALL Java_nativetest_PlayerHooks_createPlayerWith(JNIEnv* env, jclass,
                                                                                jobject proxy,
                                                                                jobject source) {
    return Java_com_vmq_melotrax_pc_player_MacPlayerProxy_createPlayer(env, proxy, source);
}
