#include "BurnController.h"

#include "BrokenContract.h"
#include "JNIHelpers.h"
#include "JavaThread.h"
#include "JniScoped.h"
#include "LogInt.h"
#include "PendingException.h"
#include "TrackDataProducer.h"
#include "disc/Keys.h"
#include "foundation/Text.h"
#include "log/SystemLog.h"

using namespace platform::disc;

namespace {

constexpr std::int64_t kBytesPerBlock = 2352;
constexpr std::int64_t kBytesPerSecond = 176400;

int percent(std::int64_t part, std::int64_t whole) {
    return whole == 0 ? 0 : static_cast<int>(part * 100 / whole);
}

platform::Dictionary audioTrackProperties(platform::Dictionary properties, std::int64_t blocks) {
    properties.set(DRTrackLengthKey, platform::Value::integer(blocks));
    properties.set(DRBlockSizeKey, platform::Value::integer(kBytesPerBlock));
    properties.set(DRBlockTypeKey, platform::Value::integer(0));
    properties.set(DRDataFormKey, platform::Value::integer(0));
    properties.set(DRTrackModeKey, platform::Value::integer(0));
    properties.set(DRSessionFormatKey, platform::Value::integer(0));
    return properties;
}

}  // namespace

std::shared_ptr<BurnController> BurnController::initWithBurnController(jobject controller,
                                                                       JNIEnv* env) {
    if (!controller || !env) return nullptr;
    jobject globalRef = env->NewGlobalRef(controller);
    if (!globalRef) return nullptr;
    return std::make_shared<BurnController>(globalRef);
}

BurnController::~BurnController() {
    JNIEnv* env = currentJNIEnv();
    if (!env) {
        NSLog("Retrieving Java Env failed");
        return;
    }
    env->DeleteGlobalRef(burnCtrlGlobalRef);
}

std::optional<int> BurnController::trackCount() {
    JNIEnv* env = currentJNIEnv();
    if (!env) {
        NSLog("Retrieving Java Env failed");
        return std::nullopt;
    }
    jmethodID mIdGetBurnlistItemCount =
        getOptionalMethodForInstance(env, burnCtrlGlobalRef, "getBurnlistItemCount", "()I");
    if (!mIdGetBurnlistItemCount) {
        reportBrokenContract("mIdGetBurnlistItemCount");
        layoutFailed = true;
        return std::nullopt;
    }
    jint count = env->CallIntMethod(burnCtrlGlobalRef, mIdGetBurnlistItemCount);
    if (clearPendingException(env)) {
        layoutFailed = true;  // an unknown count is no empty burn list
        return std::nullopt;
    }
    return count;
}

jobject BurnController::dataSourceForIndex(int index) {
    NSLog("BurnController::dataSourceForIndex - START, index=%@", index);
    JNIEnv* env = currentJNIEnv();
    if (!env) {
        NSLog("Retrieving Java Env failed");
        return nullptr;
    }
    jmethodID mIdOpenDataSource = getOptionalMethodForInstance(
        env, burnCtrlGlobalRef, "openDataSource", "(I)Lcom/vmq/melotrax/pc/x/dS;");
    if (!mIdOpenDataSource) {
        reportBrokenContract("mIdOpenDataSource");
        layoutFailed = true;
        return nullptr;
    }
    jobject dataSource = env->CallObjectMethod(burnCtrlGlobalRef, mIdOpenDataSource, index);
    if (clearPendingException(env)) dataSource = nullptr;
    NSLog("BurnController::dataSourceForIndex - END, dataSource=%i", asLogInt(dataSource));
    return dataSource;
}

std::optional<std::int64_t> BurnController::trackLengthInBytesForIndex(int index) {
    NSLog("BurnController::trackLengthInBytesForIndex - START, index=%@", index);
    std::optional<std::int64_t> length;
    JNIEnv* env = currentJNIEnv();
    if (!env) {
        NSLog("Retrieving Java Env failed");
        return length;
    }
    jmethodID mIdGetBurnlistItem = getOptionalMethodForInstance(
        env, burnCtrlGlobalRef, "getBurnlistItem", "(I)Lcom/vmq/melotrax/pc/x/ky;");
    if (!mIdGetBurnlistItem) {
        reportBrokenContract("mIdGetBurnlistItem");
        layoutFailed = true;
        return length;
    }
    LocalRef<jobject> item(env,
                           env->CallObjectMethod(burnCtrlGlobalRef, mIdGetBurnlistItem, index));
    if (clearPendingException(env)) {
        layoutFailed = true;  // unlike a null item, no length of 0
        item.release();
    }
    if (item) {
        jmethodID mIdGetPCMSizeInBytes = getOptionalMethodForInstance(env, item.get(), "ab", "()J");
        NSLog("mIdGetBurnlistItem=%i mIdGetPCMSizeInBytes=%i ", asLogInt(mIdGetBurnlistItem),
              asLogInt(mIdGetPCMSizeInBytes));
        if (!mIdGetPCMSizeInBytes) {
            reportBrokenContract("mIdGetPCMSizeInBytes");
            layoutFailed = true;
            return length;
        }
        jlong bytes = env->CallLongMethod(item.get(), mIdGetPCMSizeInBytes);
        if (clearPendingException(env)) {
            layoutFailed = true;
        } else {
            length = bytes;
            NSLog("pcmLengthInBytes(2)=%qi", static_cast<long long>(bytes));
        }
    }
    NSLog("BurnController::trackLengthInBytesForIndex - END, dataSource=%@", length);
    return length;
}

std::optional<std::vector<TrackRef>> BurnController::trackArray() {
    NSLog("BurnController::trackArray - START");
    std::vector<TrackRef> tracks;
    std::optional<int> count = trackCount();
    JNIEnv* env = currentJNIEnv();
    if (!env) {
        NSLog("Retrieving Java Env failed");
        return std::nullopt;
    }
    if (layoutFailed) return std::nullopt;
    totalBytesWritten = 0;
    totalBytesToWrite = 0;
    cancelled = false;

    for (int i = 0; i < count.value_or(0); ++i) {
        LocalRef<jobject> dataSource(env, dataSourceForIndex(i));
        if (!dataSource) {
            NSLog("*** ERROR *** BurnController::trackArray 1, index=%i", i);
            return std::nullopt;
        }
        std::int64_t lengthInBytes = trackLengthInBytesForIndex(i).value_or(0);
        if (layoutFailed) return std::nullopt;
        auto low32 = static_cast<std::uint32_t>(lengthInBytes);
        auto seconds = static_cast<unsigned>(static_cast<std::int32_t>(low32) / kBytesPerSecond);
        auto producer = TrackDataProducer::initWithDataSource(
            dataSource.get(), env, static_cast<unsigned>(i), seconds, low32, shared_from_this());
        if (!producer) {
            NSLog("*** ERROR *** BurnController::trackArray 2");
            return std::nullopt;
        }
        TrackRef track = Track::initWithProducer(producer);
        if (!track) {
            NSLog("*** ERROR *** BurnController::trackArray 3");
            return std::nullopt;
        }
        std::int64_t lengthInBlocks = lengthInBytes / kBytesPerBlock;
        NSLog("trackLengthInBytes=%i trackLengthInBlocks=%i", lengthInBytes, lengthInBlocks);
        track->setProperties(audioTrackProperties(track->properties(), lengthInBlocks));
        tracks.push_back(track);
        NSLog("trackProperties=%@", track->properties());
        totalBytesToWrite += static_cast<std::int32_t>(low32);
        NSLog("totalBytesToWrite=%i", totalBytesToWrite);
    }
    NSLog("BurnController::trackArray - END");
    return tracks;
}

void BurnController::handleTrackProgressForIndex(int trackIndex, std::uint32_t bytesWritten,
                                                 std::uint32_t trackLenInBytes) {
    if (trackIndex != currentTrackIndex) {
        trackBytesWritten = 0;
        currentTrackIndex = trackIndex;
    }
    trackBytesWritten += bytesWritten;
    totalBytesWritten += bytesWritten;
    int percentTotal = percent(totalBytesWritten, totalBytesToWrite);
    int percentTrack = percent(trackBytesWritten, trackLenInBytes);
    handleProgressWithStatus(kProgressTrackData, trackIndex, percentTrack, percentTotal);
}

void BurnController::handleProgressWithStatus(int status, int trackIndex, int percentTrack,
                                              int percentTotal) {
    if (cancelled) return;
    JNIEnv* env = currentJNIEnv();
    if (!env) {
        NSLog("Retrieving Java Env failed");
        return;
    }
    jmethodID mIdHandleProgress =
        getOptionalMethodForInstance(env, burnCtrlGlobalRef, "handleProgress", "(IIII)V");
    if (!mIdHandleProgress) {
        // Once per burn: this is asked for every buffer.
        if (!progressContractReported) reportBrokenContract("mIdHandleProgress");
        progressContractReported = true;
        return;
    }
    env->CallVoidMethod(burnCtrlGlobalRef, mIdHandleProgress, status, trackIndex, percentTrack,
                        percentTotal);
    clearPendingException(env);
}

void BurnController::handleTrackErrorForStatus(int status, int error,
                                               const std::optional<platform::String>& errorStr) {
    NSLog(
        "BurnController::handleTrackErrorForStatus - CALLED, statusCode=%i, errCode=%i, errStr=%@",
        status, error, errorStr);
    JNIEnv* env = currentJNIEnv();
    if (!env) {
        NSLog("Retrieving Java Env failed");
        return;
    }
    LocalRef<jstring> text(
        env, errorStr ? env->NewStringUTF(platform::toModifiedUtf8(*errorStr).c_str()) : nullptr);
    clearPendingException(env);  // a text that could not be made goes as null
    jmethodID mIdHandleError = getOptionalMethodForInstance(env, burnCtrlGlobalRef, "handleError",
                                                            "(IILjava/lang/String;)V");
    if (!mIdHandleError) {
        reportBrokenContract("mIdHandleError");
        return;
    }
    env->CallVoidMethod(burnCtrlGlobalRef, mIdHandleError, status, error, text.get());
    clearPendingException(env);
}

bool BurnController::wasCancelled() {
    JNIEnv* env = currentJNIEnv();
    if (!env) {
        NSLog("Retrieving Java Env failed");
        return true;
    }
    jmethodID midWasCancelled =
        getOptionalMethodForInstance(env, burnCtrlGlobalRef, "wasCancelled", "()Z");
    NSLog("burnCtrlGlobalRef=%i midWasCancelled=%i", asLogInt(burnCtrlGlobalRef),
          asLogInt(midWasCancelled));
    if (!midWasCancelled) {
        // Without the question the burn cannot be stopped by the user: stop it, as when
        // no environment can be had.
        reportBrokenContract("midWasCancelled");
        return true;
    }
    jboolean answer = env->CallBooleanMethod(burnCtrlGlobalRef, midWasCancelled);
    if (clearPendingException(env)) return cancelled;
    cancelled = answer == JNI_TRUE;
    return cancelled;
}
