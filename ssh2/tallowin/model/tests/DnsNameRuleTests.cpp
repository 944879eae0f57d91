// DNS-name rule parts: the domain byte of older files, the order from the last byte backwards,
// and the name check of the owning lists.
#include "RuleTestSupport.h"

#include "ssh2/tallowin/model/DnsNameRule.h"

#include <string>

using namespace ruletest;

namespace {

// Drives DnsNameRule through its stored hex form, its sort order, its name check and its
// assignment. Stored builds the bytes of an older file, DecodeHex reads them into a rule, and
// Encoded writes the rule back for comparison. MakeDnsRule sets the name directly, so the order
// and name checks don't depend on decoding.
DnsNameRule MakeDnsRule(const std::string& name)
{
    DnsNameRule rule;
    rule.m_dnsName = DuDarString(name.c_str(), static_cast<INT>(name.size()));
    return rule;
}

// Eight hex digits of length, the name bytes, then the domain byte: "*.x.y" with false gives
// 00000005, 2a2e782e79 and 00.
std::string Stored(const std::string& name, bool matchDomain)
{
    char length[9];
    std::snprintf(length, sizeof length, "%08zx", name.size());
    return length + BytesToHex(name) + (matchDomain ? "01" : "00");
}

struct DomainCase {
    const char* stored;
    bool matchDomain;
    const char* held;
};

TEST(DnsNameRule, DecodeFoldsTheDomainByteIntoTheName)
{
    // The domain byte adds "*." only to a non-empty name that doesn't begin with a star, so "x.y"
    // becomes "*.x.y" while "*x" stays. An empty name becomes "*" under either byte.
    const DomainCase cases[] = {
        {"", false, "*"}, {"", true, "*"},         {"x.y", true, "*.x.y"},
        {"*.x.y", true, "*.x.y"}, {"*x", true, "*x"}, {"x.y", false, "x.y"},
    };
    for (const DomainCase& c : cases) {
        DnsNameRule rule;
        const std::string hex = Stored(c.stored, c.matchDomain);
        const DecodeOutcome outcome = DecodeHex(rule, hex);
        EXPECT_EQ(outcome.read, HexToByteVector(hex).size()) << outcome.errors;
        EXPECT_STREQ(rule.m_dnsName.c_str(), c.held) << c.stored << " " << c.matchDomain;
        // Written back in the "*." form with the byte 0.
        EXPECT_EQ(Encoded(rule), Stored(c.held, false));
    }
}

TEST(DnsNameRule, StoredFormAndTruncation)
{
    EXPECT_EQ(Encoded(MakeDnsRule("*.x.y")), "000000052a2e782e7900");
    // Four length bytes and five name bytes make 9, so a prefix of 9 bytes lacks just the domain
    // byte.
    ExpectPrefixesRefusedWith<DnsNameRule>("000000052a2e782e7900", [](DWORD length) {
        return length < 9 ? "called from DnsNameRule::Decode() at m_dnsName"
                          : "called from DnsNameRule::Decode() at matchDomain";
    });
    DnsNameRule rule;
    EXPECT_EQ(DecodeHex(rule, "00000005 2a2e").errors,
              "DecodeString(): premature end of input data|called from DnsNameRule::Decode() at m_dnsName");
}

TEST(DnsNameRule, OrderFromTheLastByteBackwards)
{
    // The higher byte sorts first. "b.x.y" and "a.x.y" agree from the end until b (0x62) meets a
    // (0x61), and "x.y", a suffix of the others, comes last.
    const char* ordered[] = {"b.x.y", "a.x.y", "*.x.y", "x.y"};
    for (size_t i = 0; i + 1 < std::size(ordered); ++i) {
        EXPECT_LT(DnsNameRule::CompareSortOrder(MakeDnsRule(ordered[i]), MakeDnsRule(ordered[i + 1])), 0) << ordered[i];
        EXPECT_GT(DnsNameRule::CompareSortOrder(MakeDnsRule(ordered[i + 1]), MakeDnsRule(ordered[i])), 0) << ordered[i];
    }
    EXPECT_LT(DnsNameRule::CompareSortOrder(MakeDnsRule("a.x.y"), MakeDnsRule("A.x.y")), 0);
    EXPECT_EQ(DnsNameRule::CompareSortOrder(MakeDnsRule("host.lan"), MakeDnsRule("host.lan")), 0);
    // Bytes count as signed: a UTF-8 lead byte sorts after ASCII.
    EXPECT_GT(DnsNameRule::CompareSortOrder(MakeDnsRule("\xc3\xa9"), MakeDnsRule("ee")), 0);
}

TEST(DnsNameRule, NameCheck)
{
    for (const char* name : {"*", "*.lan", "host.lan", "a-b.c", "x"})
        EXPECT_TRUE(MakeDnsRule(name).HasValidName()) << name;
    for (std::string name : {"host-.lan", "a..b", "lan.", "", "-a.b", "a.*", "**", "h\xc3\xa9.lan"})
        EXPECT_FALSE(MakeDnsRule(name).HasValidName()) << name;
    std::string longest;
    // Grows 1, 3, 5 and so on, landing exactly on 253; one more "a" then breaks only the total
    // length.
    while (longest.size() < 253)
        longest += longest.empty() ? "a" : ".a";
    EXPECT_TRUE(MakeDnsRule(longest).HasValidName());
    EXPECT_FALSE(MakeDnsRule(longest + "a").HasValidName());
}

TEST(DnsNameRule, AssignmentStopsOnARecordedFailure)
{
    DnsNameRule source = MakeDnsRule("new.lan");
    DnsNameRule target = MakeDnsRule("old.lan");
    // A nonzero failure word in the target blocks the copy and keeps the old name until it is
    // cleared.
    target.m_allocFailure = 40;
    target = source;
    EXPECT_STREQ(target.m_dnsName.c_str(), "old.lan");
    target.m_allocFailure = 0;
    target = source;
    EXPECT_STREQ(target.m_dnsName.c_str(), "new.lan");
}

} // namespace
