// Exports of com.vmq.melotrax.pc.io.discwright.Discwright: the device list.
#include <jni.h>

#include "DeviceHandle.h"
#include "JNIHelpers.h"
#include "disc/Device.h"

using platform::disc::Device;

extern "C" {

// The device at the index of the current list, retained; 0 past the end (a negative
// index, taken unsigned, is past the end too).
JNIEXPORT jlong JNICALL Java_com_vmq_melotrax_pc_io_discwright_Discwright_xy1(JNIEnv*, jobject,
                                                                              jlong, jint index) {
    auto devices = Device::devices();
    auto position = static_cast<std::uint32_t>(index);
    if (position >= devices.size()) return 0;
    return retainedHandle(devices[position]);
}

JNIEXPORT jint JNICALL Java_com_vmq_melotrax_pc_io_discwright_Discwright_xy2(JNIEnv*, jobject) {
    return static_cast<jint>(Device::devices().size());
}

JNIEXPORT jlong JNICALL Java_com_vmq_melotrax_pc_io_discwright_Discwright_xy3(JNIEnv*, jobject) {
    return 1;
}

JNIEXPORT void JNICALL Java_com_vmq_melotrax_pc_io_discwright_Discwright_xy4(JNIEnv*, jobject) {}

}  // extern "C"
