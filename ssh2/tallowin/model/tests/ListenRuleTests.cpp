// Listen rules: the stored form with nested accept rules, the order, validity through the
// nested accept rules, and the group and account lists.
#include "RuleTestSupport.h"

#include "ssh2/tallowin/model/ListenRuleLists.h"

using namespace ruletest;

namespace {

// Exercises listen rules on three levels: a single rule encoded, decoded and validated, a RuleList
// that orders rules and refuses equal keys, and the group and account lists with their different
// starting contents. Rules for the list tests are built on the heap here and handed to AddEntry;
// when it refuses one, the test still owns that rule and deletes it. Stored forms are written as
// hex in field order: address, significant bits, port range, listen flag, then the counts and
// entries of the two nested accept lists. A nested failure passes outward, each level adding its
// own line to the error trail.
ListenRule* NewRule(DWORD ip, BYTE bits, DWORD from, DWORD to)
{
    ListenRule* rule = new ListenRule();
    rule->m_ipRule.m_ip = ip;
    rule->m_ipRule.m_sigBits = bits;
    rule->m_portRangeRule.m_portFrom = from;
    rule->m_portRangeRule.m_portTo = to;
    return rule;
}

// The 22 bytes are 4 for the address, 1 for the bits, 4 and 4 for the ports, 1 for the flag and 4
// for each of the two empty accept lists.
TEST(ListenRule, StoredFormOfAnOpenRuleWithoutAcceptRules)
{
    ListenRule rule;
    rule.m_instr.m_allowListen = true;
    EXPECT_EQ(rule.m_portRangeRule.m_portFrom, 0u);
    const std::string stored = Encoded(rule);
    EXPECT_EQ(stored, "00000000" "00" "00000000" "0000ffff" "01" "00000000" "00000000");
    EXPECT_EQ(HexToByteVector(stored).size(), 22u);
    ExpectPrefixesRefusedWith<ListenRule>(stored, [](DWORD length) {
        // The address and ports fill the first 4 + 1 + 4 + 4 = 13 bytes. A shorter input breaks
        // off there, so the instructions add no line; from 13 bytes on the break is inside them,
        // and their line comes first.
        return length < 13 ? "called from ListenRule::Decode()"
                           : "called from ListenInstructions::Decode()|called from ListenRule::Decode()";
    });
}

TEST(ListenRule, NestedAcceptRuleFailureCarriesEveryTrail)
{
    ListenRule rule;
    // The outer rule is complete and announces one IP accept rule, but only two of the four bytes
    // of that rule's address follow.
    const DecodeOutcome outcome = DecodeHex(rule, "0a000000 08 00000000 0000ffff 01 00000001 0a00");
    // A failed decode reports zero bytes read, even though the outer fields had been present.
    EXPECT_EQ(outcome.read, 0u);
    EXPECT_EQ(outcome.errors, "DecodeWord32(): premature end of input data|called from IpRule::Decode() at m_ip|"
                              "called from IpAcceptRule::Decode()|called from RuleList::Decode()|"
                              "called from AcceptRules::Decode() for IP accept rules|"
                              "called from ListenInstructions::Decode()|called from ListenRule::Decode()");
}

// Ids follow insertion, so 21354 reads as: the /16 rule first, then the /8 rules by lower port 0,
// 1000, 8000, 8000. The last two tie there, and the smaller upper port, 8080, goes before 9000.
TEST(ListenRule, Order)
{
    RuleList<ListenRule> list;
    ASSERT_EQ(list.AddEntry(NewRule(Ip(10, 0, 0, 0), 8, 0, 65535)), InsertDone);
    ASSERT_EQ(list.AddEntry(NewRule(Ip(192, 168, 0, 0), 16, 0, 65535)), InsertDone);
    ASSERT_EQ(list.AddEntry(NewRule(Ip(10, 0, 0, 0), 8, 1000, 2000)), InsertDone);
    ASSERT_EQ(list.AddEntry(NewRule(Ip(10, 0, 0, 0), 8, 8000, 9000)), InsertDone);
    ASSERT_EQ(list.AddEntry(NewRule(Ip(10, 0, 0, 0), 8, 8000, 8080)), InsertDone);
    std::string ids;
    for (DWORD i = 0; i < list.EntryCount(); ++i)
        ids += std::to_string(list.EntryIdAt(i));
    EXPECT_EQ(ids, "21354");
    ListenRule* clash = NewRule(Ip(10, 1, 2, 3), 16, 5, 6);
    ASSERT_EQ(list.AddEntry(NewRule(Ip(10, 1, 0, 0), 16, 5, 6)), InsertDone);
    EXPECT_EQ(list.AddEntry(clash), InsertEqualKey);
    delete clash;
}

TEST(ListenRule, ValidityChecksAcceptRulesFirst)
{
    ListenRule rule;
    ErrorInfo ok;
    EXPECT_TRUE(rule.IsValid(ok));
    rule.m_portRangeRule.m_portFrom = 10;
    rule.m_portRangeRule.m_portTo = 9;
    IpAcceptRule* accept = new IpAcceptRule();
    // An address has 32 bits, so 40 is invalid. The port range is already reversed, and the single
    // error expected below shows that checking stops at the accept rule.
    accept->m_ipRule.m_sigBits = 40;
    rule.m_instr.m_acceptRules.m_ipRules.AddEntry(accept);
    ErrorInfo errors;
    EXPECT_FALSE(rule.IsValid(errors));
    ASSERT_EQ(errors.errors.size(), 1u);
    EXPECT_STREQ(errors.errors[0].c_str(), "IpRule::IsValid(): invalid significant bits value");
    // With the bad accept rule gone, the port error that it had masked comes out.
    rule.m_instr.m_acceptRules.m_ipRules.DeleteAll();
    ErrorInfo ports;
    EXPECT_FALSE(rule.IsValid(ports));
    EXPECT_STREQ(ports.errors[0].c_str(), "PortRangeRule::IsValid(): high limit is less than low limit");
}

TEST(GroupListenRules, OneOpenRuleAndCopies)
{
    GroupListenRules group;
    ASSERT_EQ(group.EntryCount(), 1u);
    EXPECT_EQ(group.EntryIdAt(0), 1u);
    const ListenRule& rule = *group.ElementAt(0);
    EXPECT_TRUE(rule.m_instr.m_allowListen);
    EXPECT_EQ(rule.m_portRangeRule.m_portFrom, 0u);
    ASSERT_EQ(rule.m_instr.m_acceptRules.m_ipRules.EntryCount(), 1u);
    EXPECT_TRUE(rule.m_instr.m_acceptRules.m_ipRules.ElementAt(0)->m_instr.m_allowConnect);
    EXPECT_TRUE(group.IsDefault());

    // A copy keeps the factory: its own new entries are open rules too.
    GroupListenRules copy(group);
    EXPECT_EQ(Encoded(copy), Encoded(group));
    EXPECT_TRUE(copy.CreateNew()->m_instr.m_allowListen);

    // An empty source leaves the target empty, and an empty stored list decodes empty.
    const AccountListenRules account;
    EXPECT_EQ(account.EntryCount(), 0u);
    GroupListenRules target;
    // The two list types differ, so the assignment goes through their common base. It replaces the
    // entries, removing the open rule the target started with.
    static_cast<RuleList<ListenRule>&>(target) = account;
    EXPECT_EQ(target.EntryCount(), 0u);
    GroupListenRules decoded;
    EXPECT_EQ(DecodeHex(decoded, "00000000").read, 4u);
    EXPECT_EQ(decoded.EntryCount(), 0u);
}

TEST(GroupListenRules, DecodedRulesAreOpenVariants)
{
    GroupListenRules group;
    const std::string stored = "00000001" "0a00000008" "00000016" "00000016" "00" "00000000" "00000000";
    ASSERT_EQ(DecodeHex(group, stored).read, HexToByteVector(stored).size());
    ListenRule& rule = *group.ElementAt(0);
    EXPECT_FALSE(rule.m_instr.m_allowListen);
    EXPECT_EQ(rule.m_instr.m_acceptRules.m_ipRules.EntryCount(), 0u);
    // The decoded rule still knows its open form: resetting it brings back the listen flag and the
    // single accept rule that the stored data lacked.
    rule.SetDefaults(true);
    EXPECT_TRUE(rule.m_instr.m_allowListen);
    EXPECT_EQ(rule.m_instr.m_acceptRules.m_ipRules.EntryCount(), 1u);
    EXPECT_EQ(Encoded(group), "00000001" "0000000000" "00000000" "0000ffff" "01" "00000001" "0000000000" "01"
                              "00000000");
}

} // namespace
