/*
 * Checks that the JNI helpers return quietly while the global jvm is still null, and that the hex
 * conversion works without it.
 */
#include <gtest/gtest.h>

#include "JNIHelpers.h"

namespace {

TEST(HelpersBeforeLoad, GetJNIEnvReportsNothingAndLeavesTheEnvironmentAlone) {
    ASSERT_EQ(jvm, nullptr);
    // A non-null marker, so that even a null written to env would be noticed.
    auto* sentinel = reinterpret_cast<JNIEnv*>(0x1234);
    JNIEnv* env = sentinel;
    bool attached = true;
    EXPECT_EQ(GetJNIEnv(&env, &attached), 0);
    EXPECT_EQ(env, sentinel);
    EXPECT_FALSE(attached);
}

TEST(HelpersBeforeLoad, ThreadRoutinesDoNothing) {
    testing::internal::CaptureStderr();
    auto* bogus = reinterpret_cast<jobject>(0x5678);  // never touched without a VM
    sendMessageToJava(bogus, reinterpret_cast<jmethodID>(0x9), 1, u"text");
    EXPECT_EQ(deleteGlobalRef(bogus), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(HelpersBeforeLoad, HexShortNeedsNoVm) {
    // Only the low 16 bits are printed: 0x1234ABCD gives ABCD.
    EXPECT_EQ(intAsHexShort(0x1234ABCD), u"ABCD");
}

}  // namespace
