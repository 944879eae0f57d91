// GetSystemMetrics: the caption-button height is a positive, stable size; other indexes fail.
#include <win/system_metrics.h>
#include <windows.h>

#include <gtest/gtest.h>

namespace {

TEST(SystemMetrics, CaptionButtonHeight)
{
    const int height = GetSystemMetrics(SM_CYSIZE);
    EXPECT_GT(height, 0);
    EXPECT_LT(height, 100);
    EXPECT_EQ(GetSystemMetrics(SM_CYSIZE), height);
}

TEST(SystemMetrics, UnknownIndexFails)
{
    SetLastError(0);
    EXPECT_EQ(GetSystemMetrics(-1), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

} // namespace
