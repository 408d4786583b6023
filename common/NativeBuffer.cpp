/*
 * Copies the bytes of a direct NIO buffer, from its base address up to its limit, into native
 * data, and caches the ID of limit() for later calls.
 */
#include "JNIHelpers.h"
#include "log/SystemLog.h"

jmethodID bufLimitMethod = nullptr;

std::optional<platform::Data> getAsNativeBuffer(JNIEnv* env, jobject buffer) {
    if (!buffer) return std::nullopt;
    auto* address = static_cast<const std::uint8_t*>(env->GetDirectBufferAddress(buffer));
    if (env->ExceptionCheck() || !address) {
        NSLog("Unable to get NIO buffer address");
        return std::nullopt;
    }
    // Two threads may look it up at once; both store the same ID.
    jmethodID limit = __atomic_load_n(&bufLimitMethod, __ATOMIC_RELAXED);
    if (!limit) {
        limit = getMethodForInstance(env, buffer, "limit", "()I");
        if (!limit) return std::nullopt;
        __atomic_store_n(&bufLimitMethod, limit, __ATOMIC_RELAXED);
    }
    jint length = env->CallIntMethod(buffer, limit);
    // A limit of zero gives empty data, not nullopt, which stands for a null buffer, one without a
    // direct address or a failed lookup.
    if (env->ExceptionCheck() || length <= 0) return platform::Data{};
    return platform::Data(address, address + length);
}
