#include "ssh2/tallowin/support/DigitText.h"

#include <gtest/gtest.h>

namespace {

TEST(IsAllDigits, DigitsOnlyAndTheEmptyText)
{
    const std::pair<const char*, bool> cases[] = {
        {"", true}, {"0", true}, {"8022", true}, {"12a", false}, {" 1", false}, {"-1", false}, {"1.5", false},
        {"\xD9\xA1", false},  // a digit of another script is not a decimal digit byte
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(IsAllDigits(text), expected) << text;
}

} // namespace
