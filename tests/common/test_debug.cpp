// The debug channel stays silent unless someone listens.
#include <gtest/gtest.h>

#include "common/Debug.h"

TEST(DebugChannel, SilentByDefaultAndHeardThroughASink) {
    if (DebugChannelEnabled()) GTEST_SKIP() << "WQSIM_DEBUG is set for this run";
    testing::internal::CaptureStderr();
    OutputDebugString("VAL fs_hz=1000.000 total=3600.0");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    std::string heard;
    auto old = SetDebugSink([&](const std::string& m) { heard = m; });
    OutputDebugString("hello");
    SetDebugSink(old);
    EXPECT_EQ(heard, "hello");
}
