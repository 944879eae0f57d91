#include "ssh2/sshlib/DhGroups.h"

#include <cryptopp/nbtheory.h>

#include <gtest/gtest.h>

namespace {

// A mistyped digit in the hexadecimal text would leave the prime composite.
TEST(DhGroups, BuiltInGroupsAreSafePrimesWithGeneratorTwo)
{
    const std::pair<const SSH::DhGroup*, unsigned int> groups[] = {{&SSH::DhGroup1, 1024}, {&SSH::DhGroup14, 2048}};
    for (const auto& [group, bits] : groups) {
        EXPECT_EQ(group->prime.BitCount(), bits);
        EXPECT_TRUE(CryptoPP::IsPrime(group->prime)) << bits;
        EXPECT_TRUE(CryptoPP::IsPrime((group->prime - 1) / 2)) << bits;
        EXPECT_EQ(group->generator, CryptoPP::Integer(2));
    }
}

} // namespace
