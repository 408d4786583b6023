// JNI exports of com.vmq.melotrax.pc.decoders.MacDecoderProxy; the handle is the
// decoder's address.
#include <jni.h>

#include <cstdint>
#include <cstdio>
#include <memory>

#include "JNIHelpers.h"
#include "LogInt.h"
#include "MacDecoder.h"

namespace {

MacDecoder* decoderOf(jlong handle) {
    return reinterpret_cast<MacDecoder*>(static_cast<std::uintptr_t>(handle));
}

}  // namespace

extern "C" {

JNIEXPORT jlong JNICALL Java_com_vmq_melotrax_pc_decoders_MacDecoderProxy_doAlloc(
    JNIEnv* env, jobject self, jobject dataSource) {
    fprintf(stderr,
            "Java_com_vmq_melotrax_pc_decoders_MacDecoderProxy_doAlloc, env=%i dataSource=%i\n",
            asLogInt(env), asLogInt(dataSource));
    auto decoder = std::make_unique<MacDecoder>(env, self);
    int err = decoder->Open(dataSource);
    fprintf(stderr, "decoder->Open() returned with err=%i\n", err);
    if (err != 0) {
        decoder.reset();
        throwException(env, "DecoderAllocation failed");
        return 0;
    }
    // From here the host owns the decoder, until doDealloc.
    return static_cast<jlong>(reinterpret_cast<std::uintptr_t>(decoder.release()));
}

JNIEXPORT jint JNICALL Java_com_vmq_melotrax_pc_decoders_MacDecoderProxy_xy1(JNIEnv* env, jobject,
                                                                             jlong handle,
                                                                             jbyteArray pcm) {
    MacDecoder* decoder = decoderOf(handle);
    jbyte* bytes = decoder && pcm ? env->GetByteArrayElements(pcm, nullptr) : nullptr;
    if (!bytes) {
        throwException(env, "DecoderRead failed");
        return 0;
    }
    int length = env->GetArrayLength(pcm);
    int err = decoder->Decode(bytes, length);
    if (err == MacDecoder::kEndOfStream) {
        env->ReleaseByteArrayElements(pcm, bytes, JNI_ABORT);
        return -1;
    }
    if (err != 0) {
        env->ReleaseByteArrayElements(pcm, bytes, JNI_ABORT);
        throwException(env, "DecoderRead failed");
        return 0;
    }
    env->ReleaseByteArrayElements(pcm, bytes, 0);
    return length;
}

JNIEXPORT void JNICALL Java_com_vmq_melotrax_pc_decoders_MacDecoderProxy_xy2(
    JNIEnv*, jobject, jlong handle, jboolean closeDataSource) {
    if (MacDecoder* decoder = decoderOf(handle)) decoder->Close(closeDataSource != JNI_FALSE);
}

JNIEXPORT void JNICALL Java_com_vmq_melotrax_pc_decoders_MacDecoderProxy_doDealloc(JNIEnv*, jobject,
                                                                                   jlong handle) {
    delete decoderOf(handle);
}

}  // extern "C"
