/*
 * Checks that before any VM is known the attach flag is a plain int that GetJNIEnv sets to zero,
 * and that both helpers return 0.
 */
#include <gtest/gtest.h>

#include <type_traits>

#include "JNIHelpers.h"

namespace {

TEST(SonelleHelpersBeforeLoad, AttachedFlagIsAThirtyTwoBitIntSetToZero) {
    static_assert(std::is_same_v<JNIAttachedFlag, int>);
    JNIEnv* env = nullptr;
    int attached = 77;
    EXPECT_EQ(GetJNIEnv(&env, &attached), 0);
    EXPECT_EQ(env, nullptr);
    EXPECT_EQ(attached, 0);
    EXPECT_EQ(deleteGlobalRef(nullptr), 0);
}

}  // namespace
