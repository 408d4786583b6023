// JNI exports of com.vmq.melotrax.pc.decoders.MacDecoderProxy; the handle is the
// decoder's address. Exports on one decoder take turns, each with a share of it, so a
// doDealloc on another thread (or from inside the data source's read) never frees it under
// a running export; a released handle does nothing, as 0 does.
#include <jni.h>

#include <cstdio>
#include <memory>
#include <mutex>

#include "Handles.h"
#include "JNIHelpers.h"
#include "LogInt.h"
#include "MacDecoder.h"

namespace {

struct OpenDecoder {
    MacDecoder decoder;
    std::mutex turn;
};

// The decoder and its turn, held for one export.
struct Held {
    std::shared_ptr<OpenDecoder> open;
    std::unique_lock<std::mutex> turn;
    explicit operator bool() const { return open != nullptr; }
    MacDecoder* operator->() const { return &open->decoder; }
};

Held hold(jlong handle) {
    std::shared_ptr<OpenDecoder> open = Handles<OpenDecoder>::find(handle);
    if (!open) return {};
    std::unique_lock turn(open->turn);
    return {std::move(open), std::move(turn)};
}

}  // namespace

extern "C" {

JNIEXPORT jlong JNICALL Java_com_vmq_melotrax_pc_decoders_MacDecoderProxy_doAlloc(
    JNIEnv* env, jobject, jobject dataSource) {
    fprintf(stderr,
            "Java_com_vmq_melotrax_pc_decoders_MacDecoderProxy_doAlloc, env=%i dataSource=%i\n",
            asLogInt(env), asLogInt(dataSource));
    auto open = std::make_shared<OpenDecoder>();
    int err = open->decoder.Open(env, dataSource);
    fprintf(stderr, "decoder->Open() returned with err=%i\n", err);
    if (err != 0) {
        open.reset();
        throwException(env, "DecoderAllocation failed");
        return 0;
    }
    // From here the host owns the decoder, until doDealloc.
    const MacDecoder* decoder = &open->decoder;
    return Handles<OpenDecoder>::add(std::move(open), decoder);
}

JNIEXPORT jint JNICALL Java_com_vmq_melotrax_pc_decoders_MacDecoderProxy_xy1(JNIEnv* env, jobject,
                                                                             jlong handle,
                                                                             jbyteArray pcm) {
    Held decoder = hold(handle);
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
    if (Held decoder = hold(handle)) decoder->Close(closeDataSource != JNI_FALSE);
}

JNIEXPORT void JNICALL Java_com_vmq_melotrax_pc_decoders_MacDecoderProxy_doDealloc(JNIEnv*, jobject,
                                                                                   jlong handle) {
    // A running export keeps its share: the decoder goes when that export returns.
    Handles<OpenDecoder>::release(handle);
}

}  // extern "C"
