// The reused byte queue keeps its bytes in order through consuming, moving down and growing.
#include "ssh2/sshlib/ReusedBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string Held(const SSH::ReusedBuffer& buffer)
{
    return std::string(reinterpret_cast<const char*>(buffer.Data()), buffer.Size());
}

TEST(ReusedBuffer, KeepsTheBytesInOrderThroughConsumingMovingAndGrowing)
{
    SSH::ReusedBuffer buffer;
    EXPECT_TRUE(buffer.Empty());
    std::string expected;
    // Each step appends, then consumes from the front: the first steps fit the block, a later one
    // only after moving the rest down, the last ones only in a larger block.
    const struct {
        size_t append;
        size_t consume;
    } steps[] = {{100, 0}, {50, 120}, {80, 10}, {900, 0}, {5000, 4000}, {70000, 71900}};
    char next = 'a';
    for (const auto& step : steps) {
        std::string part(step.append, '\0');
        for (char& c : part)
            c = next = static_cast<char>(next == 'z' ? 'a' : next + 1);
        buffer.Append(part.data(), part.size());
        expected += part;
        ASSERT_EQ(Held(buffer), expected);
        buffer.Consume(step.consume);
        expected.erase(0, step.consume);
        ASSERT_EQ(Held(buffer), expected);
    }
    std::memcpy(buffer.Extend(3), "xyz", 3);
    buffer.Truncate(buffer.Size() - 1);
    EXPECT_EQ(Held(buffer), expected + "xy");
    buffer.Consume(buffer.Size());
    EXPECT_TRUE(buffer.Empty());
}

} // namespace
