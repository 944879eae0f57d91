// Name-list operations and the names of message numbers and disconnect reasons.
#include "ssh2/sshlib/MessageNames.h"
#include "ssh2/sshlib/NameList.h"

#include <gtest/gtest.h>

namespace {

// Checks the comma-separated name-list helpers and the lookups that turn message and disconnect
// numbers into text. Negotiation runs once per table row as a parameterized test, while the other
// helpers are called directly with literal lists. Results are compared as whole strings, so the
// order of names and the exact fallback wording are both pinned.
struct ChooseCase {
    const char* client;
    const char* server;
    const char* chosen; // empty: nothing in common
};

// Negotiation picks the first name of the client's list that the server has.
const ChooseCase kChooseCases[] = {
    {"aes256-cbc,aes128-cbc", "aes128-cbc,aes256-cbc", "aes256-cbc"}, // the client's order wins
    {"zlib,none", "none", "none"},
    {"zlib,none", "deflate", ""},
    {"a", "", ""},
    {"", "a", ""},
    {"hmac-sha1", "hmac-sha1-96,hmac-md5", ""}, // whole names only
    {"x,hmac-md5", "hmac-sha1,hmac-md5", "hmac-md5"},
    {"Zlib", "zlib", ""}, // case-sensitive
};

class ChooseAlgorithm : public testing::TestWithParam<ChooseCase> {};

TEST_P(ChooseAlgorithm, PicksTheFirstClientNameTheServerHas)
{
    // Both lists are printed on failure because the generated test name carries just the row's
    // index.
    EXPECT_EQ(SSH::ChooseAlgorithm(GetParam().client, GetParam().server), GetParam().chosen)
        << GetParam().client << " / " << GetParam().server;
}

INSTANTIATE_TEST_SUITE_P(Lists, ChooseAlgorithm, testing::ValuesIn(kChooseCases));

TEST(NameList, ContainsMatchesWholeElementsOnly)
{
    EXPECT_TRUE(SSH::NameListContains("a,bc,d", "bc"));
    EXPECT_FALSE(SSH::NameListContains("a,bc,d", "b"));
    // The two commas enclose an empty element, which matches an empty name. A trailing comma opens
    // no further element, and an empty list has none at all, so the next two lookups fail.
    EXPECT_TRUE(SSH::NameListContains("a,,b", ""));
    EXPECT_FALSE(SSH::NameListContains("a,", ""));
    EXPECT_FALSE(SSH::NameListContains("", ""));
}

TEST(NameList, AppendAddsOnlyMissingNamesInOrder)
{
    std::string list = "a";
    // The list is edited in place: "b" goes on the end, "a" is skipped as already present, then
    // "c" follows.
    SSH::NameListAppend(list, "b,a,c");
    EXPECT_EQ(list, "a,b,c");
    std::string empty;
    // The first name added to an empty list must not get a comma in front.
    SSH::NameListAppend(empty, "x");
    EXPECT_EQ(empty, "x");
}

TEST(NameList, ValidateRefusesEmptyListsEmptyElementsAndUnknownNames)
{
    const std::string supported = "aes128-cbc,none";
    EXPECT_TRUE(SSH::NameListValidate("none,aes128-cbc", supported));
    // Both names are supported here, so it is the empty element alone that makes the list invalid.
    EXPECT_FALSE(SSH::NameListValidate("aes128-cbc,,none", supported));
    EXPECT_FALSE(SSH::NameListValidate("", supported));
    EXPECT_FALSE(SSH::NameListValidate("AES128-CBC", supported));
    EXPECT_FALSE(SSH::NameListValidate(",none", supported));
}

TEST(NameList, IntersectKeepsTheFirstListsOrderWithoutDuplicates)
{
    // "a" is kept, "b" is not in the second list, the second "a" is a duplicate, and "c" is kept.
    // The second list's own order has no effect.
    EXPECT_EQ(SSH::NameListIntersect("a,b,a,c", "c,a"), "a,c");
    // An empty element is dropped even when both lists have one.
    EXPECT_EQ(SSH::NameListIntersect("a,,c", "c,,a"), "a,c");
    EXPECT_EQ(SSH::NameListIntersect("", "a"), "");
    EXPECT_EQ(SSH::NameListIntersect("a", ""), "");
}

TEST(MessageNames, NamesListedNumbersAndRangesAndFlagsTheRest)
{
    // 256 + 20 is 276, whose low byte is 20, so it gets the name of 20. The pairs 30/49 and 60/79
    // are the tested ends of the numbered ranges; 53 has a name of its own, while its neighbour 54
    // has none.
    const std::pair<unsigned int, const char*> cases[] = {
        {1, "SSH_MSG_DISCONNECT"},
        {20, "SSH_MSG_KEXINIT"},
        {256 + 20, "SSH_MSG_KEXINIT"},
        {30, "SSH_MSG_KEX_30"},
        {49, "SSH_MSG_KEX_49"},
        {60, "SSH_MSG_USERAUTH_60"},
        {79, "SSH_MSG_USERAUTH_79"},
        {53, "SSH_MSG_USERAUTH_BANNER"},
        {100, "SSH_MSG_CHANNEL_FAILURE"},
        {0, "0 (unrecognized)"},
        {7, "7 (unrecognized)"},
        {22, "22 (unrecognized)"},
        {54, "54 (unrecognized)"},
        {101, "101 (unrecognized)"},
    };
    for (const auto& [number, name] : cases)
        EXPECT_EQ(SSH::MessageName(number), name) << number;
}

TEST(MessageNames, DisconnectReasonsOneToFifteen)
{
    EXPECT_EQ(SSH::DisconnectReasonName(1), "SSH_DISCONNECT_HOST_NOT_ALLOWED_TO_CONNECT");
    EXPECT_EQ(SSH::DisconnectReasonName(4), "SSH_DISCONNECT_RESERVED");
    EXPECT_EQ(SSH::DisconnectReasonName(15), "SSH_DISCONNECT_ILLEGAL_USER_NAME");
    EXPECT_EQ(SSH::DisconnectReasonName(0), "0 (unrecognized)");
    EXPECT_EQ(SSH::DisconnectReasonName(16), "16 (unrecognized)");
    // The largest 32-bit value must print as unsigned decimal; a signed conversion would give -1.
    EXPECT_EQ(SSH::DisconnectReasonName(0xFFFFFFFF), "4294967295 (unrecognized)");
}

} // namespace
