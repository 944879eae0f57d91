// Port ranges: the lower bound fixed by the owner, validity in check order, the order by the
// two ends, and the stored form.
#include "RuleTestSupport.h"

#include "ssh2/tallowin/model/PortRangeRule.h"

using namespace ruletest;

namespace {

// Each test builds its ranges with MakePortRange, which gives minPort to the constructor and then
// writes both ends directly, so that ranges IsValid refuses can be made as well. The results go
// through IsValid, the member descriptions, CompareSortOrder and the coded bytes. minPort steers
// validity, limits and defaults and is carried by assignment, but it is neither stored nor
// compared.
PortRangeRule MakePortRange(DWORD minPort, DWORD from, DWORD to)
{
    PortRangeRule rule(minPort);
    rule.m_portFrom = from;
    rule.m_portTo = to;
    return rule;
}

struct ValidityCase {
    DWORD minPort, from, to;
    const char* error;  // null: valid
};

TEST(PortRangeRule, ValidityInCheckOrder)
{
    // 70000-80 breaks two rules, a low limit above 65535 and a high limit below the low one; the
    // low limit is tested first and is the one reported.
    const ValidityCase cases[] = {
        {1, 0, 10, "PortRangeRule::IsValid(): invalid low limit value"},
        {1, 100, 99, "PortRangeRule::IsValid(): high limit is less than low limit"},
        {1, 70000, 80, "PortRangeRule::IsValid(): invalid low limit value"},
        {1, 1, 65536, "PortRangeRule::IsValid(): invalid high limit value"},
        {1, 65535, 65535, nullptr},
        {0, 0, 0, nullptr},
        {0, 0, 65535, nullptr},
    };
    for (const ValidityCase& c : cases) {
        ErrorInfo errors;
        const bool valid = MakePortRange(c.minPort, c.from, c.to).IsValid(errors);
        EXPECT_EQ(valid, c.error == nullptr) << c.from << "-" << c.to;
        if (c.error != nullptr) {
            // Exactly one error, because checking stops at the first rule broken.
            ASSERT_EQ(errors.errors.size(), 1u);
            EXPECT_STREQ(errors.errors[0].c_str(), c.error);
        }
    }
}

TEST(PortRangeRule, DefaultsAndLimitsFollowTheLowerBound)
{
    for (DWORD minPort : {0u, 1u}) {
        PortRangeRule rule(minPort);
        EXPECT_EQ(rule.m_portFrom, minPort);
        EXPECT_EQ(rule.m_portTo, 65535u);
        modeltest::ExpectRange(rule, {u"portFrom", minPort, 65535});
        modeltest::ExpectRange(rule, {u"portTo", minPort, 65535});
        rule.SetDefaults(false);
        EXPECT_EQ(rule.m_portFrom, minPort);
        EXPECT_TRUE(rule.IsDefault());
    }
}

TEST(PortRangeRule, OrderByFromThenTo)
{
    // With equal lower ends the upper ends decide; 2-3 still sorts after 1-200, since the lower
    // end counts first. The last pair differs only in minPort and compares equal.
    EXPECT_LT(PortRangeRule::CompareSortOrder(MakePortRange(1, 1, 100), MakePortRange(1, 1, 200)), 0);
    EXPECT_GT(PortRangeRule::CompareSortOrder(MakePortRange(1, 2, 3), MakePortRange(1, 1, 200)), 0);
    EXPECT_EQ(PortRangeRule::CompareSortOrder(MakePortRange(0, 5, 6), MakePortRange(1, 5, 6)), 0);
}

TEST(PortRangeRule, StoredFormAssignmentAndTruncation)
{
    // 22 is 0x16 and 80 is 0x50, each stored as four bytes with the high byte first.
    EXPECT_EQ(Encoded(MakePortRange(1, 22, 80)), "0000001600000050");
    ExpectPrefixesRefusedWith<PortRangeRule>(
        "0000001600000050",
        [](DWORD length) {
            // Prefixes of 0 to 3 bytes cut the first word, those of 4 to 7 bytes the second.
            return length < 4 ? "called from PortRangeRule::Decode() at m_portFrom"
                              : "called from PortRangeRule::Decode() at m_portTo";
        },
        1u);
    PortRangeRule target(1);
    // The lower bound has to come along with the ends: under the target's own bound of 1, the
    // copied low end 0 would be invalid.
    target = MakePortRange(0, 0, 10);
    EXPECT_EQ(target.m_minPort, 0u);
    EXPECT_EQ(target.m_portFrom, 0u);
}

} // namespace
