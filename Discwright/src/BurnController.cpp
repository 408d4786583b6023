/*
 * Builds the track layout from the Java burn list, then turns delivered byte counts into
 * percentages and passes progress, errors and the cancel question between the burn and Java.
 * trackArray has to run before any progress is counted, because it clears the totals and sums up
 * totalBytesToWrite, by which the overall percentage is divided. While it runs, its helpers share
 * layoutFailed, which separates a broken Java call from an answer that is merely empty. During the
 * burn, the answer wasCancelled stores in cancelled decides whether progress still reaches Java.
 * Each method fetches the environment of its own thread, since a JNIEnv is valid on one thread
 * only.
 */
#include "BurnController.h"

#include "BrokenContract.h"
#include "JNIHelpers.h"
#include "JavaCall.h"
#include "JavaThread.h"
#include "JniScoped.h"
#include "LogInt.h"
#include "TrackDataProducer.h"
#include "disc/Keys.h"
#include "foundation/Text.h"
#include "log/SystemLog.h"

using namespace platform::disc;

namespace {

// 75 blocks make one second: 176400 / 2352.
constexpr std::int64_t kBytesPerBlock = 2352;
constexpr std::int64_t kBytesPerSecond = 176400;

// Multiplies before dividing, since part / whole in integers would stay 0 until the end: 1 of 3
// gives 100 / 3 = 33. An empty whole counts as 0 percent and avoids a division by zero.
int percent(std::int64_t part, std::int64_t whole) {
    return whole == 0 ? 0 : static_cast<int>(part * 100 / whole);
}

// Works on its own copy of the dictionary, so entries the track already has are kept and the
// caller must set the result back on the track.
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

// The object has to be owned by a shared_ptr, because trackArray hands out shares of it with
// shared_from_this.
std::shared_ptr<BurnController> BurnController::initWithBurnController(jobject controller,
                                                                       JNIEnv* env) {
    GlobalRef globalRef(env, controller);
    if (!globalRef) return nullptr;
    return std::make_shared<BurnController>(std::move(globalRef));
}

// A null contractName looks the method up without reporting its absence. The default for where is
// evaluated at the call, so a report names the calling method's line and not this one.
jmethodID BurnController::method(JNIEnv* env, const JavaMethod& wanted, const char* contractName,
                                 std::source_location where) {
    jmethodID id = lookUpMethodOf(env, burnCtrlGlobalRef.get(), wanted);
    if (!id && contractName) reportBrokenContract(contractName, where);
    return id;
}

std::optional<int> BurnController::trackCount() {
    JNIEnv* env = currentJNIEnv();
    if (!env) {
        NSLog("Retrieving Java Env failed");
        return std::nullopt;
    }
    jmethodID mIdGetBurnlistItemCount =
        method(env, {"getBurnlistItemCount", "()I"}, "mIdGetBurnlistItemCount");
    // A missing method or a count that threw: an unknown count is no empty burn list.
    std::optional<jint> count =
        JavaCall(env).call<jint>(burnCtrlGlobalRef.get(), mIdGetBurnlistItemCount);
    if (!count) layoutFailed = true;
    return count;
}

// A null item and a call that threw both come back as null, and trackArray gives up on either. The
// returned local reference belongs to the caller.
jobject BurnController::dataSourceForIndex(int index) {
    NSLog("BurnController::dataSourceForIndex - START, index=%@", index);
    JNIEnv* env = currentJNIEnv();
    if (!env) {
        NSLog("Retrieving Java Env failed");
        return nullptr;
    }
    jmethodID mIdOpenDataSource =
        method(env, {"openDataSource", "(I)Lcom/vmq/melotrax/pc/x/dS;"}, "mIdOpenDataSource");
    if (!mIdOpenDataSource) {
        layoutFailed = true;
        return nullptr;
    }
    jobject dataSource = JavaCall(env)
                             .call<jobject>(burnCtrlGlobalRef.get(), mIdOpenDataSource, index)
                             .value_or(nullptr);
    NSLog("BurnController::dataSourceForIndex - END, dataSource=%i", asLogInt(dataSource));
    return dataSource;
}

// Gives nothing in two different cases. A null item leaves layoutFailed alone and trackArray goes
// on with length 0, while a missing method or a call that threw sets layoutFailed and ends the
// layout.
std::optional<std::int64_t> BurnController::trackLengthInBytesForIndex(int index) {
    NSLog("BurnController::trackLengthInBytesForIndex - START, index=%@", index);
    std::optional<std::int64_t> length;
    JNIEnv* env = currentJNIEnv();
    if (!env) {
        NSLog("Retrieving Java Env failed");
        return length;
    }
    jmethodID mIdGetBurnlistItem =
        method(env, {"getBurnlistItem", "(I)Lcom/vmq/melotrax/pc/x/ky;"}, "mIdGetBurnlistItem");
    if (!mIdGetBurnlistItem) {
        layoutFailed = true;
        return length;
    }
    std::optional<jobject> answer =
        JavaCall(env).call<jobject>(burnCtrlGlobalRef.get(), mIdGetBurnlistItem, index);
    if (!answer) layoutFailed = true;  // unlike a null item, no length of 0
    LocalRef<jobject> item(env, answer.value_or(nullptr));
    if (item) {
        // This method belongs to the item and not to the controller, so method() cannot be used
        // and the missing contract is reported by hand below.
        jmethodID mIdGetPCMSizeInBytes = lookUpMethodOf(env, item.get(), {"ab", "()J"});
        NSLog("mIdGetBurnlistItem=%i mIdGetPCMSizeInBytes=%i ", asLogInt(mIdGetBurnlistItem),
              asLogInt(mIdGetPCMSizeInBytes));
        if (!mIdGetPCMSizeInBytes) {
            reportBrokenContract("mIdGetPCMSizeInBytes");
            layoutFailed = true;
            return length;
        }
        std::optional<jlong> bytes = JavaCall(env).call<jlong>(item.get(), mIdGetPCMSizeInBytes);
        if (!bytes) {
            layoutFailed = true;
        } else {
            length = *bytes;
            NSLog("pcmLengthInBytes(2)=%qi", static_cast<long long>(*bytes));
        }
    }
    NSLog("BurnController::trackLengthInBytesForIndex - END, dataSource=%@", length);
    return length;
}

// Builds one producer and one track per burn-list entry, in index order, and gives up on the whole
// layout at the first entry that fails.
std::optional<std::vector<TrackRef>> BurnController::trackArray() {
    NSLog("BurnController::trackArray - START");
    std::vector<TrackRef> tracks;
    std::optional<int> count = trackCount();
    JNIEnv* env = currentJNIEnv();
    if (!env) {
        NSLog("Retrieving Java Env failed");
        return std::nullopt;
    }
    // Catches a count that could not be had, which would otherwise pass for an empty list in the
    // loop below. Nothing resets the flag, so a controller whose layout failed once cannot build
    // another.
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
        // Has to follow the length query at once, because value_or(0) has already hidden the
        // difference between a null item and a failed call.
        if (layoutFailed) return std::nullopt;
        auto low32 = static_cast<std::uint32_t>(lengthInBytes);
        auto seconds = static_cast<unsigned>(static_cast<std::int32_t>(low32) / kBytesPerSecond);
        // The producer is given a share of this controller, so the controller can outlive the
        // job's own pointer to it.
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
        // Whole blocks only: 35280000 bytes are 15000 blocks and 200 seconds, while 5000 bytes
        // give 2 blocks.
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

// bytesWritten is the size of the latest delivery, not a running sum. With tracks of 1000 and 3000
// bytes, 1500 bytes into the second one the track stands at 50 percent and the total at 2500 * 100
// / 4000 = 62.
void BurnController::handleTrackProgressForIndex(int trackIndex, std::uint32_t bytesWritten,
                                                 std::uint32_t trackLenInBytes) {
    // A change of index starts the track's count again, while the total runs on over all tracks.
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
    // Once Java has answered that the user cancelled, no more progress is sent, though buffers may
    // still arrive until the burn has ended.
    if (cancelled) return;
    JNIEnv* env = currentJNIEnv();
    if (!env) {
        NSLog("Retrieving Java Env failed");
        return;
    }
    // Once per burn: this is asked for every buffer.
    const char* contract = progressContractReported ? nullptr : "mIdHandleProgress";
    jmethodID mIdHandleProgress = method(env, {"handleProgress", "(IIII)V"}, contract);
    if (!mIdHandleProgress) progressContractReported = true;
    JavaCall(env).callVoid(burnCtrlGlobalRef.get(), mIdHandleProgress, status, trackIndex,
                           percentTrack, percentTotal);
}

// Carries every outcome, success included, and does not look at cancelled, so the final status is
// still sent after a cancel.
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
    // NewStringUTF expects modified UTF-8, which differs from plain UTF-8 for U+0000 and for
    // characters beyond U+FFFF.
    LocalRef<jstring> text(
        env, errorStr ? env->NewStringUTF(platform::toModifiedUtf8(*errorStr).c_str()) : nullptr);
    // JNI forbids most calls while an exception is pending, so this has to come before the method
    // lookup.
    clearPendingException(env);  // a text that could not be made goes as null
    jmethodID mIdHandleError =
        method(env, {"handleError", "(IILjava/lang/String;)V"}, "mIdHandleError");
    JavaCall(env).callVoid(burnCtrlGlobalRef.get(), mIdHandleError, status, error, text.get());
}

bool BurnController::wasCancelled() {
    JNIEnv* env = currentJNIEnv();
    if (!env) {
        NSLog("Retrieving Java Env failed");
        return true;
    }
    jmethodID midWasCancelled =
        lookUpMethodOf(env, burnCtrlGlobalRef.get(), {"wasCancelled", "()Z"});
    NSLog("burnCtrlGlobalRef=%i midWasCancelled=%i", asLogInt(burnCtrlGlobalRef.get()),
          asLogInt(midWasCancelled));
    if (!midWasCancelled) {
        // Without the question the burn cannot be stopped by the user: stop it, as when
        // no environment can be had.
        reportBrokenContract("midWasCancelled");
        return true;
    }
    std::optional<jboolean> answer =
        JavaCall(env).call<jboolean>(burnCtrlGlobalRef.get(), midWasCancelled);
    // A question that threw is no answer: the last known one stands, so a single failed call does
    // not stop a running burn.
    if (!answer) return cancelled;
    cancelled = *answer == JNI_TRUE;
    return cancelled;
}
