// Accept rules: stored forms, the order by masked address, duplicates dropped while decoding,
// validity, and the host form with its one open rule.
#include "RuleTestSupport.h"

#include "ssh2/tallowin/model/AcceptRules.h"

using namespace ruletest;

namespace {

// The caller owns the rule until a list accepts it. Nothing is checked here, so a test can also
// make an invalid width such as 33.
IpAcceptRule* NewIpRule(DWORD ip, BYTE bits, bool allow = false)
{
    IpAcceptRule* rule = new IpAcceptRule();
    rule->m_ipRule.m_ip = ip;
    rule->m_ipRule.m_sigBits = bits;
    rule->m_instr.m_allowConnect = allow;
    return rule;
}

std::string Addresses(const RuleList<IpAcceptRule>& list)
{
    std::string text;
    for (DWORD i = 0; i < list.EntryCount(); ++i)
        text += (i ? " " : "") + std::to_string(list.EntryIdAt(i)) + ":" +
                FormatIpAddress(list.ElementAt(i)->m_ipRule.m_ip) + "/" +
                std::to_string(list.ElementAt(i)->m_ipRule.m_sigBits);
    return text;
}

TEST(AcceptRules, StoredForms)
{
    AcceptRules rules;
    // Two empty lists, each stored as a four-byte count of zero.
    EXPECT_EQ(Encoded(rules), "0000000000000000");
    ASSERT_EQ(rules.m_ipRules.AddEntry(NewIpRule(Ip(192, 168, 0, 0), 16, true)), InsertDone);
    DnsNameAcceptRule* name = new DnsNameAcceptRule();
    name->m_dnsNameRule.m_dnsName = DuDarString("*.lan");
    ASSERT_EQ(rules.m_dnsNameRules.AddEntry(name), InsertDone);
    const std::string stored = Encoded(rules);
    // The IP list is a count of 1, the address c0a80000, the width 0x10 for 16 bits and the allow
    // byte 01. The name list is a count of 1, the length 5, the text and two more bytes.
    EXPECT_EQ(stored, "00000001c0a800001001" "00000001" "00000005" + BytesToHex("*.lan") + "0000");
    // The IP list takes 4 + 4 + 1 + 1 = 10 bytes. A shorter prefix therefore breaks off in the
    // first list, and one of 10 bytes or more in the second.
    ExpectPrefixesRefusedWith<AcceptRules>(stored, [](DWORD length) {
        return length < 10 ? "called from RuleList::Decode()|called from AcceptRules::Decode() for IP accept rules"
                           : "called from RuleList::Decode()|called from AcceptRules::Decode() for DNS name accept rules";
    });
}

TEST(AcceptRules, AllowByteReadsNonZeroAsTrueAndDecodeReplaces)
{
    AcceptRules rules;
    rules.m_ipRules.AddEntry(NewIpRule(Ip(1, 0, 0, 0), 8));
    const DecodeOutcome outcome = DecodeHex(rules, "00000001 0a00000008 02 00000000");
    EXPECT_EQ(outcome.read, 14u) << outcome.errors;
    EXPECT_EQ(Addresses(rules.m_ipRules), "1:10.0.0.0/8");
    EXPECT_TRUE(rules.m_ipRules.ElementAt(0)->m_instr.m_allowConnect);
    EXPECT_EQ(Encoded(rules), "000000010a000000080100000000");
}

TEST(AcceptRules, DecodeDropsAnAddressEqualInOrderAndUsesItsId)
{
    AcceptRules rules;
    const DecodeOutcome outcome =
        DecodeHex(rules, "00000003 0a00000008 01 0a00000010 00 c0a8010018 01 00000000");
    EXPECT_EQ(outcome.read, 4u + 3 * 6 + 4);
    EXPECT_EQ(outcome.warnings,
              "RuleList::Decode() - dropping decoded record - is equal in order to a previously decoded record");
    EXPECT_EQ(Addresses(rules.m_ipRules), "3:192.168.1.0/24 1:10.0.0.0/8");
}

// A list that cannot take the decoded record says so; the record is not kept.
TEST(AcceptRules, ARecordTheListCannotTakeFailsTheDecode)
{
    AcceptRules rules;
    // Set by hand: a failure word other than zero makes the list refuse insertions, although the
    // encoded record itself is well formed.
    rules.m_ipRules.af_ = 8;  // an earlier copy failed
    const DecodeOutcome outcome = DecodeHex(rules, "00000001 0a00000008 01 00000000");
    EXPECT_EQ(outcome.read, 0u);
    EXPECT_EQ(outcome.errors.rfind("RuleList::Decode() - an unrecognized error occured while inserting the decoded "
                                   "record",
                                   0),
              0u)
        << outcome.errors;
    EXPECT_EQ(rules.m_ipRules.EntryCount(), 0u);
    rules.m_ipRules.af_ = 0;
}

TEST(AcceptRules, OrderAndEqualMaskedAddresses)
{
    RuleList<IpAcceptRule> list;
    for (IpAcceptRule* rule : {NewIpRule(Ip(10, 0, 0, 0), 8), NewIpRule(Ip(192, 168, 1, 0), 24),
                               NewIpRule(Ip(172, 16, 0, 0), 12), NewIpRule(0, 0)})
        ASSERT_EQ(list.AddEntry(rule), InsertDone);
    // Entries stand by descending address, while the ids keep the order in which they were added.
    EXPECT_EQ(Addresses(list), "2:192.168.1.0/24 3:172.16.0.0/12 1:10.0.0.0/8 4:0.0.0.0/0");
    for (IpAcceptRule* refused : {NewIpRule(Ip(10, 9, 9, 9), 8), NewIpRule(Ip(10, 0, 0, 0), 16), NewIpRule(Ip(9, 9, 9, 9), 0)}) {
        EXPECT_EQ(list.AddEntry(refused), InsertEqualKey) << FormatIpAddress(refused->m_ipRule.m_ip);
        // A refused rule stays with the caller, whereas an inserted one belongs to the list.
        delete refused;
    }
}

TEST(AcceptRules, ValidityStopsAtTheFirstFailure)
{
    AcceptRules rules;
    ErrorInfo errors;
    // Insertion does not validate, so a width of 33 gets into the list and is found only by
    // IsValid.
    rules.m_ipRules.AddEntry(NewIpRule(Ip(10, 0, 0, 0), 33));
    EXPECT_FALSE(rules.IsValid(errors));
    ASSERT_EQ(errors.errors.size(), 1u);
    EXPECT_STREQ(errors.errors[0].c_str(), "IpRule::IsValid(): invalid significant bits value");

    AcceptRules names;
    DnsNameAcceptRule* name = new DnsNameAcceptRule();
    name->m_dnsNameRule.m_dnsName = DuDarString("a..b");
    names.m_dnsNameRules.AddEntry(name);
    ErrorInfo silent;
    EXPECT_FALSE(names.IsValid(silent));
    // The empty label in "a..b" makes the name invalid, but no message is added; callers cannot
    // rely on an error text after a false result.
    EXPECT_EQ(silent.errors.size(), 0u);
}

TEST(HostAcceptRules, OneOpenRuleAfterConstructionDefaultsAndCopies)
{
    HostAcceptRules hosts;
    EXPECT_EQ(Addresses(hosts.m_ipRules), "1:0.0.0.0/0");
    EXPECT_TRUE(hosts.m_ipRules.ElementAt(0)->m_instr.m_allowConnect);
    EXPECT_EQ(hosts.m_dnsNameRules.EntryCount(), 0u);
    EXPECT_TRUE(hosts.IsDefault());
    hosts.m_ipRules.AddEntry(NewIpRule(Ip(10, 0, 0, 0), 8));
    // Resetting removes the added rule and restores the single open one, again with id 1.
    hosts.SetDefaults(true);
    EXPECT_EQ(Addresses(hosts.m_ipRules), "1:0.0.0.0/0");

    // Decoded rules are made by the factory, so they measure against the open defaults.
    EXPECT_EQ(DecodeHex(hosts, "00000001 0a00000008 01 00000000").errors, "");
    EXPECT_FALSE(hosts.m_ipRules.ElementAt(0)->IsDefault());
    // The decoded rule already allows connections, so clearing the address and the width is enough
    // to make it equal to the open default.
    hosts.m_ipRules.ElementAt(0)->m_ipRule.m_ip = 0;
    hosts.m_ipRules.ElementAt(0)->m_ipRule.m_sigBits = 0;
    EXPECT_TRUE(hosts.m_ipRules.ElementAt(0)->IsDefault());

    // An empty source empties the copy: the default entry does not survive.
    AcceptRules empty;
    HostAcceptRules target;
    // The cast selects the assignment of AcceptRules, which takes the lists of a plain AcceptRules
    // source as they are, empty ones included.
    static_cast<AcceptRules&>(target) = empty;
    EXPECT_EQ(target.m_ipRules.EntryCount(), 0u);
}

TEST(HostAcceptRules, AssignmentTakesTheSourceFailureWordFirst)
{
    HostAcceptRules source;
    source.m_ipRules.AddEntry(NewIpRule(Ip(10, 0, 0, 0), 8));
    HostAcceptRules target;
    // A stale word in the target must not outlive a good copy: 99 becomes the source's 0.
    target.m_allocFailure = 99;
    target = source;
    EXPECT_EQ(target.m_allocFailure, 0u);
    EXPECT_EQ(Addresses(target.m_ipRules), Addresses(source.m_ipRules));

    source.m_allocFailure = 7;
    HostAcceptRules untouched;
    untouched = source;
    EXPECT_EQ(untouched.m_allocFailure, 7u);
    EXPECT_EQ(Addresses(untouched.m_ipRules), "1:0.0.0.0/0");
}

} // namespace
