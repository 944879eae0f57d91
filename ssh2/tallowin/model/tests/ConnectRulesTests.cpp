// Connect rules: the stored forms, the rule-list framing with its dropped duplicates and trails,
// the order per element type, validity, and the group and account forms.
#include "RuleTestSupport.h"

#include "ssh2/tallowin/model/ConnectRules.h"

#include <string>

using namespace ruletest;

namespace {

// The remaining instruction members keep their constructor defaults. The profile is empty unless
// given, whereas the open rule of the group form names Default.
IpConnectRule MakeIp(DWORD ip, BYTE bits, DWORD from, DWORD to, const char* profile = "")
{
    IpConnectRule rule;
    rule.m_ipRule.m_ip = ip;
    rule.m_ipRule.m_sigBits = bits;
    rule.m_portRangeRule.m_portFrom = from;
    rule.m_portRangeRule.m_portTo = to;
    rule.m_instr.m_proxyProfile = DuDarString(profile);
    return rule;
}

DnsNameConnectRule MakeDns(const char* name, DWORD from, DWORD to)
{
    DnsNameConnectRule rule;
    rule.m_dnsNameRule.m_dnsName = DuDarString(name);
    rule.m_portRangeRule.m_portFrom = from;
    rule.m_portRangeRule.m_portTo = to;
    return rule;
}

// A stored list of the given records, in the order given.
template <class... Records>
std::string StoredList(const Records&... records)
{
    // Eight hex digits and the terminating zero. The count is written as hex text because Encoded
    // also returns hex.
    char count[9];
    std::snprintf(count, sizeof count, "%08zx", sizeof...(records));
    // The fold appends the records from left to right without sorting them or dropping duplicates,
    // which lets tests build lists that Encode itself would not write.
    return (std::string(count) + ... + Encoded(records));
}

// The entries as "id:masked/bits:from-to" words.
std::string Entries(const RuleList<IpConnectRule>& list)
{
    std::string text;
    // Printing the id beside the position makes visible both the order in which records arrived
    // and the order in which the list keeps them.
    for (DWORD i = 0; i < list.EntryCount(); ++i) {
        const IpConnectRule& rule = *list.ElementAt(i);
        text += (i ? " " : "") + std::to_string(list.EntryIdAt(i)) + ":" + FormatIpAddress(rule.m_ipRule.m_ip) + "/" +
                std::to_string(rule.m_ipRule.m_sigBits) + ":" + std::to_string(rule.m_portRangeRule.m_portFrom) +
                "-" + std::to_string(rule.m_portRangeRule.m_portTo);
    }
    return text;
}

// The literal pieces do not line up with the fields. In order they are address 0, 0 bits, ports 1
// to 65535 (0000ffff), allow flag 01, an empty target host, target port 0, and the profile as
// length 7 plus its text: 4 + 1 + 4 + 4 + 1 + 4 + 4 + 11 = 33 bytes.
const std::string OpenRuleHex = "0000000000" "0000000100" "00ffff" "01" "00000000" "00000000" "00000007" +
                                BytesToHex("Default");

TEST(ConnectRules, GroupFormHoldsOneOpenRuleStoredIn33Bytes)
{
    ConnectRules rules;
    ASSERT_EQ(rules.m_ipRules.EntryCount(), 1u);
    EXPECT_EQ(rules.m_ipRules.EntryIdAt(0), 1u);
    EXPECT_EQ(rules.m_dnsNameRules.EntryCount(), 0u);
    const std::string rule = Encoded(*rules.m_ipRules.ElementAt(0));
    EXPECT_EQ(rule, OpenRuleHex);
    EXPECT_EQ(HexToByteVector(rule).size(), 33u);
    // One IP rule behind its count, then the zero count of the empty name list.
    EXPECT_EQ(Encoded(rules), "00000001" + OpenRuleHex + "00000000");
    EXPECT_TRUE(rules.IsDefault());

    const AccountConnectRules account;
    // The account form starts without the open rule, so just two zero counts are stored. Each form
    // has its own idea of what counts as default.
    EXPECT_EQ(Encoded(account), "0000000000000000");
    EXPECT_TRUE(account.IsDefault());
}

TEST(ConnectRules, DecodeDropsARecordEqualInOrderWithItsWarning)
{
    RuleList<IpConnectRule> list;
    // The records differ only in significant bits, 8 against 16, and still rank as equal, so the
    // first one read wins.
    const std::string stored = StoredList(MakeIp(Ip(10, 0, 0, 0), 8, 1, 100), MakeIp(Ip(10, 0, 0, 0), 16, 1, 100));
    const DecodeOutcome outcome = DecodeHex(list, stored);
    EXPECT_EQ(outcome.read, HexToByteVector(stored).size());
    EXPECT_EQ(outcome.errors, "");
    EXPECT_EQ(outcome.warnings,
              "RuleList::Decode() - dropping decoded record - is equal in order to a previously decoded record");
    EXPECT_EQ(Entries(list), "1:10.0.0.0/8:1-100");
    EXPECT_EQ(list.nextId_, 2u);
    // The next record takes id 3: the dropped one's id stays used.
    IpConnectRule* extra = new IpConnectRule(MakeIp(Ip(11, 0, 0, 0), 8, 1, 100));
    ASSERT_EQ(list.AddEntry(extra), InsertDone);
    EXPECT_EQ(list.EntryIdAt(0), 3u);
}

TEST(ConnectRules, DecodeReplacesTheEntriesAndEncodeWritesThemSorted)
{
    ConnectRules rules;
    RuleList<IpConnectRule>& list = rules.m_ipRules;
    // A stored count of zero is valid input and must remove the open rule the constructor put
    // there.
    EXPECT_EQ(DecodeHex(list, "00000000").read, 4u);
    EXPECT_EQ(list.EntryCount(), 0u);

    const std::string unsorted = StoredList(MakeIp(0, 0, 22, 22), MakeIp(Ip(10, 0, 0, 0), 8, 22, 22),
                                            MakeIp(Ip(192, 168, 1, 0), 24, 22, 22), MakeIp(Ip(10, 0, 0, 0), 8, 21, 80),
                                            MakeIp(Ip(10, 0, 0, 0), 8, 1, 200));
    EXPECT_EQ(DecodeHex(list, unsorted).warnings, "");
    EXPECT_EQ(Entries(list), "3:192.168.1.0/24:22-22 5:10.0.0.0/8:1-200 4:10.0.0.0/8:21-80 2:10.0.0.0/8:22-22 1:0.0.0.0/0:22-22");
    const std::string sorted = StoredList(MakeIp(Ip(192, 168, 1, 0), 24, 22, 22), MakeIp(Ip(10, 0, 0, 0), 8, 1, 200),
                                          MakeIp(Ip(10, 0, 0, 0), 8, 21, 80), MakeIp(Ip(10, 0, 0, 0), 8, 22, 22),
                                          MakeIp(0, 0, 22, 22));
    // Encoding follows the sorted order and stores no ids, so decoding this output again would
    // number the entries differently.
    EXPECT_EQ(Encoded(list), sorted);
    // Decoded records come from the list's factory: the proxy profile member keeps its link.
    EXPECT_EQ(list.ElementAt(0)->m_instr.AccessMemberInfo(u"proxyProfile").m_restrictedValues,
              u"$proxyProfiles.All.profileName");
}

TEST(ConnectRules, EveryTruncatedListIsRefusedWithItsTrail)
{
    const std::string stored = StoredList(MakeIp(Ip(10, 0, 0, 0), 8, 1, 100, "Default"), MakeIp(0, 0, 1, 2, "p"));
    ExpectEveryPrefixRefused<RuleList<IpConnectRule>>(stored, "called from RuleList::Decode()");
    ExpectEveryPrefixRefused<RuleList<DnsNameConnectRule>>(StoredList(MakeDns("*.lan", 1, 2)),
                                                           "called from RuleList::Decode()");
}

// A cut of one rule, read or written, names the field it falls in and the part that holds it.
TEST(ConnectRules, EveryCutOfARuleNamesItsField)
{
    // Each number is the offset just past a field. A cut belongs to the first field whose end lies
    // beyond it: with 20 bytes present, 18 is passed and 22 is not, so m_targetPort is named. A
    // string spans its four-byte length and its text, hence 22 + 4 + 1 = 27 for the profile "p".
    ExpectPrefixesRefusedWith<IpConnectRule>(Encoded(MakeIp(Ip(10, 0, 0, 0), 8, 1, 100, "p")), [](DWORD length) {
        const std::pair<DWORD, const char*> fields[] = {
            {4, "IpRule::Decode() at m_ip"},
            {5, "IpRule::Decode() at m_sigBits"},
            {9, "PortRangeRule::Decode() at m_portFrom"},
            {13, "PortRangeRule::Decode() at m_portTo"},
            {14, "ConnectInstructions::Decode() at m_allowConnect"},
            {18, "ConnectInstructions::Decode() at m_targetHost"},
            {22, "ConnectInstructions::Decode() at m_targetPort"},
            {27, "ConnectInstructions::Decode() at m_proxyProfile"},
        };
        const char* field = "";
        // The search stops at the first match, so the table has to stay in ascending order.
        for (auto [end, name] : fields) {
            if (length < end) {
                field = name;
                break;
            }
        }
        return std::string("called from ") + field + "|called from IpConnectRule::Decode()";
    });
}

TEST(ConnectRules, AShortThirdRuleKeepsTheFirstTwoAndLeavesTheNameList)
{
    ConnectRules rules;
    rules.m_dnsNameRules.AddEntry(new DnsNameConnectRule(MakeDns("kept.lan", 1, 2)));
    std::string stored = "00000003" + Encoded(MakeIp(Ip(10, 0, 0, 0), 8, 1, 2)) +
                         Encoded(MakeIp(Ip(9, 0, 0, 0), 8, 1, 2)) + Encoded(MakeIp(Ip(8, 0, 0, 0), 8, 1, 2, "Default"));
    // Four hex digits are two bytes, so the length still says 7 while only five characters of
    // Default remain.
    stored.resize(stored.size() - 4);  // the profile name runs past the end
    const DecodeOutcome outcome = DecodeHex(rules, stored);
    EXPECT_EQ(outcome.read, 0u);
    EXPECT_EQ(outcome.errors,
              "DecodeString(): premature end of input data|called from ConnectInstructions::Decode() at m_proxyProfile|"
              "called from IpConnectRule::Decode()|called from RuleList::Decode()|"
              "called from ConnectRules::Decode() for IP connect rules");
    // A failed Decode does not restore the earlier content: the open rule is gone and the records
    // read before the failure stay.
    EXPECT_EQ(Entries(rules.m_ipRules), "1:10.0.0.0/8:1-2 2:9.0.0.0/8:1-2");
    // The IP rules are decoded first, and their failure ends the work before the name list is
    // touched.
    EXPECT_EQ(rules.m_dnsNameRules.EntryCount(), 1u);
}

TEST(ConnectRules, EncodeOutOfSpaceNamesTheList)
{
    ConnectRules rules;
    // Room for the IP list, a 4-byte count plus the 33-byte open rule, and two bytes more. The
    // four-byte count of the name list no longer fits.
    BufferEncodeContext out(4 + 33 + 2);
    EXPECT_EQ(rules.Encode(out), 0u);
    EXPECT_EQ(modeltest::Errors(out), "EncodeWord32(): out of space|called from RuleList::Encode()|"
                                      "called from ConnectRules::Encode() for DNS name connect rules");
}

// Rows with several bad values fix the order of the checks: instructions first, then the address
// rule, then the ports. The third row breaks all three parts and must report the target port. The
// limits themselves, 65535 and 32 bits, still pass.
TEST(ConnectRules, Validity)
{
    struct Case {
        DWORD targetPort;
        BYTE bits;
        DWORD from;
        const char* error;
    } cases[] = {
        {0, 0, 1, ""},
        {65535, 32, 1, ""},
        {65536, 33, 0, "ConnectInstructions::IsValid(): invalid target port value"},
        {0, 33, 0, "IpRule::IsValid(): invalid significant bits value"},
        {0, 0, 0, "PortRangeRule::IsValid(): invalid low limit value"},
    };
    for (const Case& c : cases) {
        RuleList<IpConnectRule> list;
        IpConnectRule* rule = new IpConnectRule(MakeIp(0, c.bits, c.from, 10));
        rule->m_instr.m_targetPort = c.targetPort;
        ASSERT_EQ(list.AddEntry(rule), InsertDone);
        ErrorInfo errors;
        // The comparison looks at the first character of the expected text, so an empty string
        // means the list must be valid.
        EXPECT_EQ(list.IsValid(errors), *c.error == 0) << c.error;
        EXPECT_EQ(errors.errors.size() ? std::string(errors.errors[0].c_str()) : "", c.error);
    }
    RuleList<DnsNameConnectRule> names;
    names.AddEntry(new DnsNameConnectRule(MakeDns("lan.", 1, 2)));
    ErrorInfo errors;
    EXPECT_FALSE(names.IsValid(errors));
    // A bad name makes the list invalid without adding a message, so callers cannot rely on the
    // error text alone.
    EXPECT_EQ(errors.errors.size(), 0u);
}

TEST(ConnectRules, OrderOfNameRulesAndCopies)
{
    RuleList<DnsNameConnectRule> names;
    EXPECT_EQ(names.AddEntry(new DnsNameConnectRule(MakeDns("x.y", 1, 2))), InsertDone);
    // Inserted second, the wildcard name still goes in front of x.y.
    EXPECT_EQ(names.AddEntry(new DnsNameConnectRule(MakeDns("*.x.y", 1, 2))), InsertDone);
    DnsNameConnectRule equal = MakeDns("x.y", 1, 2);
    // A local object can be passed here only because a refused entry is not taken over by the
    // list. Had it been inserted, the list would hold a pointer to a local variable.
    EXPECT_EQ(names.AddEntry(&equal), InsertEqualKey);
    EXPECT_STREQ(names.ElementAt(0)->m_dnsNameRule.m_dnsName.c_str(), "*.x.y");

    ConnectRules source;
    source.m_dnsNameRules = names;
    ConnectRules copy(source);
    EXPECT_EQ(Encoded(copy), Encoded(source));
    // Id 2 at position 0 shows that both the list assignment and the copy constructor keep ids
    // instead of renumbering by position.
    EXPECT_EQ(copy.m_dnsNameRules.EntryIdAt(0), 2u);
}

} // namespace
