// A JavaDataSource in a program no JVM loaded: every operation finds no environment,
// says so and fails, without touching JNI.
#include <gtest/gtest.h>

#include <string>

#include "JavaDataSource.h"

namespace {

TEST(JavaDataSourceUnloaded, OpenFailsNamingTheMissingEnvironmentAndReference) {
    JavaDataSource source(nullptr, nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(source.Open(), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "*** ERROR *** mEnv=0, mDsGlobalRef=0\n");
}

TEST(JavaDataSourceUnloaded, EveryOperationSaysThereIsNoEnvironment) {
    JavaDataSource source(nullptr, nullptr);
    char buffer[8];
    int length = 8;
    std::int64_t position = 77;
    std::int64_t size = 88;
    testing::internal::CaptureStderr();
    EXPECT_EQ(source.Read(buffer, length), -1);
    EXPECT_EQ(source.Seek(5), -1);
    EXPECT_EQ(source.Tell(position), -1);
    EXPECT_EQ(source.Size(size), -1);
    source.Close();
    std::string line = "Retrieving Java Env failed\n";
    EXPECT_EQ(testing::internal::GetCapturedStderr(), line + line + line + line + line);
    EXPECT_EQ(position, 77);  // left as it was
}

}  // namespace
