#include <new.h>

#include <gtest/gtest.h>

#include <cstdint>

namespace {

int g_calls = 0;
int g_answer = 0;

int CountingHandler(std::size_t)
{
    ++g_calls;
    return g_answer;
}

int OtherHandler(std::size_t) { return 0; }

class NewHandler : public testing::Test {
protected:
    void SetUp() override { g_calls = 0; }
    void TearDown() override { _set_new_handler(nullptr); }
};

TEST_F(NewHandler, ReturnsThePreviousAndBecomesTheStandardHandler)
{
    EXPECT_EQ(_set_new_handler(CountingHandler), nullptr);
    EXPECT_EQ(_set_new_handler(OtherHandler), CountingHandler);
    EXPECT_EQ(_set_new_handler(nullptr), OtherHandler);
    EXPECT_EQ(std::get_new_handler(), nullptr);
}

// What operator new does after a failed attempt: call the standard handler, then retry or fail.
TEST_F(NewHandler, NonZeroAsksForAnotherAttemptZeroFails)
{
    _set_new_handler(CountingHandler);
    const std::new_handler standard = std::get_new_handler();
    ASSERT_NE(standard, nullptr);
    g_answer = 1;
    EXPECT_NO_THROW(standard());
    g_answer = 0;
    EXPECT_THROW(standard(), std::bad_alloc);
    EXPECT_EQ(g_calls, 2);
}

#if !defined(__SANITIZE_ADDRESS__) // the address sanitizer reports an impossible size instead of failing it
TEST_F(NewHandler, RunsWhenAnAllocationFails)
{
    g_answer = 0;
    _set_new_handler(CountingHandler);
    volatile std::size_t impossible = SIZE_MAX / 2;
    const auto allocate = [&] {
        char* volatile block = new char[impossible]; // kept, so the allocation cannot be left out
        delete[] block;
    };
    EXPECT_THROW(allocate(), std::bad_alloc);
    EXPECT_EQ(g_calls, 1);
}
#endif

} // namespace
