#include "MacAudioCDController.h"

#include <cstdint>

#include "Handles.h"
#include "JNIHelpers.h"
#include "MessageDelivery.h"
#include "log/SystemLog.h"
#include "volumes/Volumes.h"

jmethodID audioCDFoundMethod = nullptr;

namespace {

// Runs visit(reference number, name) for each audio CD in index order and returns the
// status that ended the scan. A status other than 0 and -35 only skips its index.
template <typename Visit>
VolumeStatus forEachAudioCD(Visit visit) {
    for (std::uint32_t index = 1;; ++index) {
        VolumeRefNum number = 0;
        VolumeFileSystemInfo info{};
        VolumeName name{};
        VolumeStatus status =
            FSGetVolumeInfo(0, index, &number, kVolumeInfoFileSystem, &info, &name);
        if (status == kVolumeNotFound) return status;
        if (status != kVolumeNoErr || !isAudioCD(info.filesystemID, info.signature)) continue;
        if (!visit(number, platform::String(name.unicode, name.length))) return kVolumeNotFound;
    }
}

}  // namespace

std::shared_ptr<MacAudioCDController> MacAudioCDController::initForJNI(JNIEnv* env,
                                                                       jobject caller) {
    auto controller = std::make_shared<MacAudioCDController>(env, caller);
    if (!audioCDFoundMethod) {
        audioCDFoundMethod =
            getMethodForInstance(env, caller, "audioCDFound", "(ILjava/lang/String;)V");
    }
    return controller;
}

MacAudioCDController::~MacAudioCDController() {
    jref.reset();
    NSLog("Dealloc'ed CD controller!");
}

jint MacAudioCDController::poll(JNIEnv* env) {
    return forEachAudioCD([&](VolumeRefNum number, const platform::String& name) {
        deliverMessageToJava(jref.get(), audioCDFoundMethod, static_cast<jint>(number), name,
                             OnThrow::kLeaveForJavaCaller);
        // A callback that threw ends the reports: its exception reaches poll's caller,
        // and no further JNI call may run while it is pending.
        return !env->ExceptionCheck();
    });
}

bool MacAudioCDController::eject(jobject) {
    bool lastFailed = false;
    forEachAudioCD([&](VolumeRefNum number, const platform::String&) {
        lastFailed = FSEjectVolumeSync(number, 0) != kVolumeNoErr;
        return true;
    });
    return lastFailed;
}

// JNI exports of com.vmq.melotrax.pc.mediaplayer.osx.MacAudioCDController. The handle is
// the controller's address; 0 and a released handle stand for none and are ignored.
extern "C" {

JNIEXPORT jlong JNICALL
Java_com_vmq_melotrax_pc_mediaplayer_osx_MacAudioCDController_acquireCounterpart(JNIEnv* env,
                                                                                 jobject self) {
    // From here the Java side owns the controller, until releaseCounterpart.
    return Handles<MacAudioCDController>::add(MacAudioCDController::initForJNI(env, self));
}

JNIEXPORT void JNICALL
Java_com_vmq_melotrax_pc_mediaplayer_osx_MacAudioCDController_releaseCounterpart(JNIEnv*, jobject,
                                                                                 jlong handle) {
    Handles<MacAudioCDController>::release(handle);
}

JNIEXPORT jint JNICALL Java_com_vmq_melotrax_pc_mediaplayer_osx_MacAudioCDController_poll(
    JNIEnv* env, jobject, jlong handle) {
    auto controller = Handles<MacAudioCDController>::find(handle);
    return controller ? controller->poll(env) : kVolumeNotFound;
}

JNIEXPORT jboolean JNICALL Java_com_vmq_melotrax_pc_mediaplayer_osx_MacAudioCDController_eject(
    JNIEnv*, jobject, jlong handle, jobject unused) {
    auto controller = Handles<MacAudioCDController>::find(handle);
    return controller && controller->eject(unused) ? JNI_TRUE : JNI_FALSE;
}

}  // extern "C"
