#pragma once
// The JNI helper module. Each library links its own copy (its own `jvm` and caches);
// the build defines exactly one JNIH_LIB_* for the copy, and only the routines that
// copy carries are declared.
#include <jni.h>

#include <cstdio>
#include <optional>

#include "foundation/Types.h"

#if defined(JNIH_LIB_SONELLE) + defined(JNIH_LIB_DISCWRIGHT) + defined(JNIH_LIB_CINELET) + \
        defined(JNIH_LIB_PAGELET) !=                                                       \
    1
#error "define exactly one JNIH_LIB_* for this copy of the helper module"
#endif

// The version asked for and reported everywhere: JNI 1.4.
inline constexpr jint kJniVersion = 0x10004;

#if defined(JNIH_LIB_SONELLE)
using JNIAttachedFlag = int;  // this library's copy takes a 32-bit flag, 0 or 1
#else
using JNIAttachedFlag = bool;
#endif

// Set by JNI_OnLoad, never cleared.
extern JavaVM* jvm;

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* reserved);

// The calling thread's environment, attaching it (non-daemon) when it is not attached.
// Before JNI_OnLoad: returns 0 and leaves *env untouched. A true *attached means the
// caller owns the attachment and detaches when done.
jint GetJNIEnv(JNIEnv** env, JNIAttachedFlag* attached);

#if !defined(JNIH_LIB_PAGELET)
// 0 when the lookup raised; the exception stays pending for the Java caller.
jmethodID getMethodForInstance(JNIEnv* env, jobject object, const char* name,
                               const char* signature);

// Deletes a global reference from any thread (attaching it for the call); always 0.
int deleteGlobalRef(jobject globalRef);
#endif

#if !defined(JNIH_LIB_SONELLE)
// "[null]" for a null string, "[error]" when its characters cannot be taken.
platform::String getAsNativeString(JNIEnv* env, jstring text);

// A new local Java string of exactly these UTF-16 units; null for a missing text.
jstring getAsJavaString(JNIEnv* env, const platform::String& text);
jstring getAsJavaString(JNIEnv* env, const std::optional<platform::String>& text);

// Null for missing or empty data, never an empty array.
jbyteArray getAsJavaByteArray(JNIEnv* env, const platform::Data& data);
jbyteArray getAsJavaByteArray(JNIEnv* env, const std::optional<platform::Data>& data);
#endif

#if defined(JNIH_LIB_DISCWRIGHT) || defined(JNIH_LIB_CINELET)
extern jmethodID bufLimitMethod;

bool getJavaStringAsBoolean(JNIEnv* env, jstring text);
int getJavaStringAsInt(JNIEnv* env, jstring text);
float getJavaStringAsFloat(JNIEnv* env, jstring text);

// The bytes from the direct buffer's start up to its limit; missing for a null buffer
// or one without an address.
std::optional<platform::Data> getAsNativeBuffer(JNIEnv* env, jobject buffer);

// Sends (ILjava/lang/String;)V to a global-reference target from any thread; what the
// method throws is described and cleared (MessageDelivery.h).
void sendMessageToJava(jobject target, jmethodID method, jint message,
                       const std::optional<platform::String>& content);
#endif

#if defined(JNIH_LIB_DISCWRIGHT)
jobjectArray getAsJavaStringArray(JNIEnv* env, const platform::StringArray& strings);

// The low 16 bits as exactly four upper-case hexadecimal digits.
platform::String intAsHexShort(int value);
#endif

#if defined(JNIH_LIB_SONELLE)
// Throws a new java.lang.Exception(message); the status of the throw.
jint throwException(JNIEnv* env, const char* message);

// The bytes as text: a line break and a decimal index every 32 bytes, "%02X " each.
void DumpHex(const unsigned char* bytes, int length, FILE* out);
#endif

#if defined(JNIH_LIB_PAGELET)
// Set by the library's method-initialisation export; 0 until then.
extern jmethodID receiveNavigationMessageMethod;
extern jmethodID getBridgeMessageParamAsStringMethod;

// Sends receiveNavigationMessage(id, text) to the target from any thread; what the method
// throws is described and cleared.
void sendMessageToJava(jobject target, jint message,
                       const std::optional<platform::String>& content);

// The browser's getBridgeMessageParamAsString(message, index) as a platform string.
std::optional<platform::String> getJavaBridgeMessageParamAsNativeString(JNIEnv* env,
                                                                        jobject browser,
                                                                        jobject message,
                                                                        jint index);
#endif
