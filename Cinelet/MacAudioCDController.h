#pragma once
// libCinelet's audio-CD controller: the native counterpart of the Java
// MacAudioCDController. Each poll scans the mounted volumes once and reports every audio
// CD to the Java object before it returns; eject ejects them all.
#include <jni.h>

#include <cstdint>
#include <memory>

#include "GlobalRef.h"
#include "volumes/Volumes.h"

// The Java object's audioCDFound (ILjava/lang/String;)V, looked up on the first
// controller whose lookup succeeds and kept for the library's lifetime.
extern jmethodID audioCDFoundMethod;

// What the audio-CD file system reports ('JH'): in either field it marks an audio CD.
constexpr bool isAudioCD(std::uint16_t filesystemID, std::uint16_t signature) {
    return filesystemID == kAudioCDFileSystemID || signature == kAudioCDFileSystemID;
}

class MacAudioCDController {
public:
    // Makes jref and, while audioCDFoundMethod is 0, looks it up on the caller; a failed
    // lookup leaves its exception pending for the Java caller. The Java side's reference is
    // the only one at first; a poll takes one more for its scan, so a release from inside
    // audioCDFound frees the controller only once the poll is done.
    static std::shared_ptr<MacAudioCDController> initForJNI(JNIEnv* env, jobject caller);
    MacAudioCDController(JNIEnv* env, jobject caller) : jref(env, caller) {}
    ~MacAudioCDController();  // dealloc
    MacAudioCDController(const MacAudioCDController&) = delete;
    MacAudioCDController& operator=(const MacAudioCDController&) = delete;

    // Reports each audio CD through audioCDFound, in index order; always -35. A callback
    // that throws ends the scan, its exception left for poll's Java caller.
    jint poll(JNIEnv* env);

    // Ejects every audio CD; true when the last attempt failed.
    bool eject(jobject unused);

    GlobalRef jref;
};
