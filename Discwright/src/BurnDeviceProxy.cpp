// Exports of com.vmq.melotrax.pc.io.discwright.BurnDevice: queries of one burner. Each asks
// the device again; a value missing from its dictionaries counts as absent. Handle 0 is a
// device that knows nothing.
#include <jni.h>

#include "DeviceHandle.h"
#include "DeviceName.h"
#include "JNIHelpers.h"
#include "MediaStateCodes.h"
#include "disc/Device.h"
#include "disc/Keys.h"
#include "log/SystemLog.h"

using namespace platform::disc;
using platform::Dictionary;
using platform::String;

namespace {

// A dead handle gives an empty dictionary, so the queries below need no handle check and end at
// their defaults.
Dictionary infoOf(jlong handle) {
    DeviceRef device = sharedDeviceOf(handle);
    return device ? device->info() : Dictionary();
}

// Each call asks the device anew, so two calls in one query could see different states; a query
// that needs several values keeps one result.
Dictionary statusOf(jlong handle) {
    DeviceRef device = sharedDeviceOf(handle);
    return device ? device->status() : Dictionary();
}

// Lets lookups be chained without a null check. The empty dictionary is static because a reference
// to it is returned; otherwise the reference points into the caller's dictionary and is good only
// as long as that one lives.
const Dictionary& orEmpty(const Dictionary* dictionary) {
    static const Dictionary empty;
    return dictionary ? *dictionary : empty;
}

// Cuts toward zero and does not round: 23.9 becomes 23.
int truncated(double value) {
    return static_cast<int>(value);
}

// A write speed from the status: "warning: <name> is nil" first when it is missing.
int writeSpeed(jlong handle, std::string_view key, const char* missingWarning,
               const char* resultLine) {
    // A missing speed logs the warning and then the result line with 0, so Java cannot tell it
    // from a reported speed of 0.
    auto speed = statusOf(handle).number(key);
    if (!speed) NSLog(missingWarning);
    int result = speed ? truncated(*speed) : 0;
    NSLog(resultLine, result);
    return result;
}

bool writeCapability(jlong handle, std::string_view key) {
    // The temporary from infoOf lives until the end of this statement, long enough for the flag to
    // be copied out. Keeping the result of orEmpty in a reference for a later statement would
    // leave it dangling.
    return orEmpty(infoOf(handle).dictionary(DRDeviceWriteCapabilitiesKey))
        .boolean(key)
        .value_or(false);
}

}  // namespace

extern "C" {

JNIEXPORT jstring JNICALL Java_com_vmq_melotrax_pc_io_discwright_BurnDevice_xy1(JNIEnv* env,
                                                                                jobject,
                                                                                jlong handle) {
    std::optional<String> name = deviceName(infoOf(handle));
    NSLog("device name: %@", name);
    return getAsJavaString(env, name);
}

JNIEXPORT jint JNICALL Java_com_vmq_melotrax_pc_io_discwright_BurnDevice_xy2(JNIEnv*, jobject) {
    return 0;
}

JNIEXPORT jboolean JNICALL Java_com_vmq_melotrax_pc_io_discwright_BurnDevice_xy3(JNIEnv*, jobject,
                                                                                 jlong handle) {
    // The local share keeps the device alive during the eject, even if another thread releases the
    // handle meanwhile.
    DeviceRef device = sharedDeviceOf(handle);
    return device && device->ejectMedia();
}

JNIEXPORT jboolean JNICALL Java_com_vmq_melotrax_pc_io_discwright_BurnDevice_xy4(JNIEnv*, jobject,
                                                                                 jlong handle) {
    DeviceRef device = sharedDeviceOf(handle);
    return device && device->writesCD();
}

JNIEXPORT jint JNICALL Java_com_vmq_melotrax_pc_io_discwright_BurnDevice_xy5(JNIEnv*, jobject,
                                                                             jlong handle) {
    return writeSpeed(handle, DRDeviceMaximumWriteSpeedKey, "warning: maxSpeed is nil",
                      "max write speed: %i");
}

JNIEXPORT jint JNICALL Java_com_vmq_melotrax_pc_io_discwright_BurnDevice_xy6(JNIEnv*, jobject,
                                                                             jlong handle) {
    return writeSpeed(handle, DRDeviceCurrentWriteSpeedKey, "warning: currentSpeed is nil",
                      "current write speed: %i");
}

JNIEXPORT jintArray JNICALL Java_com_vmq_melotrax_pc_io_discwright_BurnDevice_xy8(JNIEnv* env,
                                                                                  jobject,
                                                                                  jlong handle) {
    // Has to stay a named local, because speeds points into it until the loop is done.
    Dictionary status = statusOf(handle);
    const platform::ValueList* speeds = status.list(DRDeviceBurnSpeedsKey);
    if (!speeds) {
        NSLog("warning: supportedSpeeds array is nil");
        // Java gets an empty array here and not null, so it can loop over the result unchecked.
        return env->NewIntArray(0);
    }
    std::vector<jint> values;
    // An entry that is no number becomes 0 and is not skipped, so the array keeps the length and
    // order of the device's list.
    for (const platform::Value& speed : *speeds)
        values.push_back(truncated(speed.number().value_or(0)));
    auto count = static_cast<jsize>(values.size());
    jintArray array = env->NewIntArray(count);
    // NewIntArray gives null with an OutOfMemoryError pending. Filling must then be skipped, and
    // the null return lets Java see the error.
    if (array && count > 0) env->SetIntArrayRegion(array, 0, count, values.data());
    return array;
}

JNIEXPORT jboolean JNICALL Java_com_vmq_melotrax_pc_io_discwright_BurnDevice_xy9(JNIEnv*, jobject,
                                                                                 jlong handle) {
    // False stands for a device that denies the capability as well as for one that does not
    // mention it, or for a dead handle.
    bool result = writeCapability(handle, DRDeviceCanTestWriteCDKey);
    NSLog("CD write simulation supported: %i", result ? 1 : 0);
    return result;
}

JNIEXPORT jboolean JNICALL Java_com_vmq_melotrax_pc_io_discwright_BurnDevice_xy10(JNIEnv*, jobject,
                                                                                  jlong handle) {
    bool result = writeCapability(handle, DRDeviceCanUnderrunProtectCDKey);
    NSLog("can underrun protect: %i", result ? 1 : 0);
    return result;
}

JNIEXPORT jint JNICALL Java_com_vmq_melotrax_pc_io_discwright_BurnDevice_xy12(JNIEnv*, jobject,
                                                                              jlong handle) {
    // Reads the same media state as xy15 but maps it with a different function, so the two codes
    // must not be mixed up. A missing state is passed on as missing, and the mapping picks its
    // code.
    return mediaPresenceCode(statusOf(handle).string(DRDeviceMediaStateKey));
}

JNIEXPORT jboolean JNICALL Java_com_vmq_melotrax_pc_io_discwright_BurnDevice_xy13(JNIEnv*, jobject,
                                                                                  jlong handle) {
    // Type and blank flag come from this one answer, so they describe the same disc. It must
    // outlive media, which may refer into it.
    Dictionary status = statusOf(handle);
    const Dictionary& media = orEmpty(status.dictionary(DRDeviceMediaInfoKey));
    std::optional<String> type = media.string(DRDeviceMediaTypeKey);
    // A disc that does not say whether it is blank counts as not blank, so it is never reported
    // ready on a guess.
    bool blank = media.boolean(DRDeviceMediaIsBlankKey).value_or(false);
    // Both conditions are needed: a CD-RW that already holds data is not ready, nor is a blank
    // disc of some other type. The type is tested for presence before it is read.
    bool ready = type && (*type == DRDeviceMediaTypeCDR || *type == DRDeviceMediaTypeCDRW) && blank;
    NSLog("mediaType: %@", type);
    NSLog("isMediumReady: %i", ready ? 1 : 0);
    return ready;
}

JNIEXPORT jint JNICALL Java_com_vmq_melotrax_pc_io_discwright_BurnDevice_xy14(JNIEnv*, jobject,
                                                                              jlong handle) {
    Dictionary status = statusOf(handle);
    // Without a disc, or without this entry, the answer is 0 free blocks, the same as for a full
    // disc.
    std::optional<std::int64_t> blocks =
        orEmpty(status.dictionary(DRDeviceMediaInfoKey)).integer(DRDeviceMediaBlocksFreeKey);
    NSLog("free blocks: %@", blocks);
    return static_cast<jint>(blocks.value_or(0));
}

JNIEXPORT jint JNICALL Java_com_vmq_melotrax_pc_io_discwright_BurnDevice_xy15(JNIEnv*, jobject,
                                                                              jlong handle) {
    int code = deviceStateCode(statusOf(handle).string(DRDeviceMediaStateKey));
    NSLog("current device state: %i", code);
    return code;
}

JNIEXPORT jint JNICALL Java_com_vmq_melotrax_pc_io_discwright_BurnDevice_xy16(JNIEnv*, jobject) {
    NSLog("*** WARNING *** method is not supported on Mac OS X");
    return 0;
}

JNIEXPORT void JNICALL Java_com_vmq_melotrax_pc_io_discwright_BurnDevice_xy17(JNIEnv*, jobject,
                                                                              jlong handle) {
    // Ends this handle only; other handles to the same device go on working. Queries made with it
    // afterwards get the defaults of an absent device.
    releaseHandle(handle);
}

}  // extern "C"
