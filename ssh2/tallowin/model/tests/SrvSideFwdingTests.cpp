// Server-side forwarding: both rules' defaults, validity, stored forms and order, and the
// record's deep copies.
#include "RuleTestSupport.h"

#include "ssh2/tallowin/model/SrvSideFwding.h"

using namespace ruletest;

namespace {

// The caller owns the returned rule until a list takes it: after InsertDone the tests leave it to
// the list, after InsertEqualKey they delete it themselves. The target host stays empty, which
// AddEntry() accepts here although IsValid() refuses it.
SrvSideC2SRule* NewC2S(DWORD intf, DWORD port)
{
    SrvSideC2SRule* rule = new SrvSideC2SRule();
    rule->m_nListenIntf = intf;
    rule->m_nListenPort = port;
    return rule;
}

// With no errors the result is an empty string, so a missing error shows up as a failed comparison
// and not as a read past the end.
std::string FirstError(const ErrorInfo& errors)
{
    return errors.errors.size() ? errors.errors[0].c_str() : "";
}

TEST(SrvSideC2SRule, DefaultsValidityAndStoredForm)
{
    SrvSideC2SRule rule;
    EXPECT_EQ(rule.m_nListenIntf, 0u);
    EXPECT_EQ(rule.m_nListenPort, 999u);
    EXPECT_EQ(rule.m_nTargetPort, 999u);
    ErrorInfo errors;
    // Both ports default to 999, which is in range, so the empty target host is the first thing
    // refused.
    EXPECT_FALSE(rule.IsValid(errors));
    EXPECT_EQ(FirstError(errors), "SrvSideC2SRule::IsValid(): empty target host value");

    rule.m_nListenIntf = Ip(127, 0, 0, 1);
    rule.m_nListenPort = 8080;
    rule.m_sTargetHost = DuDarString("10.1.2.3");
    rule.m_nTargetPort = 5432;
    rule.m_sProxyProfile = DuDarString("Default");
    ErrorInfo none;
    EXPECT_TRUE(rule.IsValid(none));
    const std::string stored = Encoded(rule);
    EXPECT_EQ(stored, "7f000001" "00001f90" "00000008" + BytesToHex("10.1.2.3") + "00001538" "00000007" + BytesToHex("Default"));
    EXPECT_EQ(HexToByteVector(stored).size(), 35u);
    ExpectPrefixesRefusedWith<SrvSideC2SRule>(stored, [](DWORD length) {
        // Each bound is the offset where a field ends, so a cut exactly there fails in the next
        // field: 7 bytes break off inside m_nListenPort, while 8 bytes lack the whole of
        // m_sTargetHost, which runs to 8 + 4 + 8 = 20.
        const char* field = length < 4 ? "m_nListenIntf" : length < 8 ? "m_nListenPort" : length < 20 ? "m_sTargetHost"
                            : length < 24                                                             ? "m_nTargetPort"
                                                                                                      : "m_sProxyProfile";
        return std::string("called from SrvSideC2SRule::Decode() at ") + field;
    });

    // The values lie just outside 1 to 65535. The target host is still set from above, so the
    // port's error comes first.
    for (auto [listen, target, error] : {std::tuple{0u, 1u, "SrvSideC2SRule::IsValid(): invalid listen port value"},
                                         std::tuple{65536u, 1u, "SrvSideC2SRule::IsValid(): invalid listen port value"},
                                         std::tuple{1u, 0u, "SrvSideC2SRule::IsValid(): invalid target port value"}}) {
        rule.m_nListenPort = listen;
        rule.m_nTargetPort = target;
        ErrorInfo refused;
        EXPECT_FALSE(rule.IsValid(refused));
        EXPECT_EQ(FirstError(refused), error);
    }
}

// The profile is required (a page's OK refuses a new rule's empty one) and offers the profile names.
TEST(SrvSideC2SRule, ProxyProfileIsRequiredAndOffersTheProfiles)
{
    SrvSideC2SRule rule;
    modeltest::ExpectNameRequired(rule, u"proxyProfile");
    EXPECT_EQ(rule.AccessMemberInfo(u"proxyProfile").m_restrictedValues, u"$proxyProfiles.All.profileName");
    modeltest::ExpectRange(rule, {u"listenPort", 1, 65535});
}

TEST(SrvSideS2CRule, DefaultsValidityAndStoredForm)
{
    SrvSideS2CRule rule;
    EXPECT_EQ(rule.m_nListenPort, 0u);
    EXPECT_EQ(rule.m_nTargetPort, 999u);
    ASSERT_EQ(rule.m_acceptRules.m_ipRules.EntryCount(), 1u);
    ErrorInfo errors;
    EXPECT_FALSE(rule.IsValid(errors));
    EXPECT_EQ(FirstError(errors), "SrvSideS2CRule::IsValid(): invalid listen port value");

    rule.m_nListenPort = 2222;
    ErrorInfo none;
    EXPECT_TRUE(rule.IsValid(none));  // an empty target host is allowed
    // 33 is one more than the bits of an IPv4 address. The inner rule reports the fault and the
    // outer one adds where it was called from, hence two errors in that order.
    rule.m_acceptRules.m_ipRules.ElementAt(0)->m_ipRule.m_sigBits = 33;
    ErrorInfo bits;
    EXPECT_FALSE(rule.IsValid(bits));
    ASSERT_EQ(bits.errors.size(), 2u);
    EXPECT_STREQ(bits.errors[0].c_str(), "IpRule::IsValid(): invalid significant bits value");
    EXPECT_STREQ(bits.errors[1].c_str(), "called from SrvSideS2CRule::IsValid() at m_acceptRules");

    // The accept rule still has its 33 bits, so this also shows that the target port's error comes
    // ahead of the accept rules' errors.
    rule.m_nTargetPort = 65536;
    ErrorInfo target;
    EXPECT_FALSE(rule.IsValid(target));
    EXPECT_EQ(FirstError(target), "SrvSideS2CRule::IsValid(): invalid target port value");
    rule.m_nTargetPort = 999;

    rule.m_acceptRules.m_ipRules.ElementAt(0)->m_ipRule.m_sigBits = 0;
    const std::string stored = Encoded(rule);
    // 2222 is 000008ae and the default 999 is 000003e7. The empty host is just its zero length,
    // and 00000001 counts the one accept rule that follows.
    EXPECT_EQ(stored, "00000000" "000008ae" "00000000" "000003e7" "00000001" "0000000000" "01" "00000000");
    ExpectPrefixesRefusedWith<SrvSideS2CRule>(stored, [](DWORD length) {
        const char* field = length < 4    ? "m_nListenIntf"
                            : length < 8  ? "m_nListenPort"
                            : length < 12 ? "m_sTargetHost"
                            : length < 16 ? "m_nTargetPort"
                                          : "m_acceptRules";
        return std::string("called from SrvSideS2CRule::Decode() at ") + field;
    });
    SrvSideS2CRule decoded;
    // A new rule already holds one accept rule. It is deleted so that the entry compared below
    // must come from the stored bytes.
    decoded.m_acceptRules.m_ipRules.DeleteAll();
    EXPECT_EQ(DecodeHex(decoded, stored).read, HexToByteVector(stored).size());
    EXPECT_EQ(Encoded(decoded), stored);
    // 32 hex digits are the first 16 bytes, up to the end of the target port. The two bytes added
    // are half of the entry count, so the failure starts there and each caller adds its line.
    EXPECT_EQ(DecodeHex(decoded, stored.substr(0, 32) + "0000").errors,
              "DecodeWord32(): premature end of input data|called from RuleList::Decode()|"
              "called from AcceptRules::Decode() for IP accept rules|called from SrvSideS2CRule::Decode() at m_acceptRules");
}

TEST(SrvSideFwding, OrderDuplicatesAndDeepCopies)
{
    SrvSideFwding fwding;
    EXPECT_EQ(Encoded(fwding.m_c2s), "00000000");
    EXPECT_EQ(Encoded(fwding.m_s2c), "00000000");
    EXPECT_TRUE(fwding.IsDefault());

    RuleList<SrvSideC2SRule>& c2s = fwding.m_c2s;
    ASSERT_EQ(c2s.AddEntry(NewC2S(Ip(10, 0, 0, 1), 22)), InsertDone);
    ASSERT_EQ(c2s.AddEntry(NewC2S(Ip(9, 255, 255, 255), 22)), InsertDone);
    ASSERT_EQ(c2s.AddEntry(NewC2S(0, 1024)), InsertDone);
    ASSERT_EQ(c2s.AddEntry(NewC2S(0, 22)), InsertDone);
    c2s.EraseEntry(c2s.IndexOf(3));
    ASSERT_EQ(c2s.AddEntry(NewC2S(Ip(10, 0, 0, 1), 80)), InsertDone);
    std::string order;
    for (DWORD i = 0; i < c2s.EntryCount(); ++i)
        order += std::to_string(c2s.EntryIdAt(i));
    EXPECT_EQ(order, "4215");
    // The same interface and port in the other list is accepted.
    SrvSideS2CRule* other = new SrvSideS2CRule();
    other->m_nListenPort = 22;
    ASSERT_EQ(fwding.m_s2c.AddEntry(other), InsertDone);

    SrvSideFwding copy;
    copy = fwding;
    // After five additions nextId_ is 5, the id given out last, and the copy takes it over
    // together with the gap at 3.
    EXPECT_EQ(copy.m_c2s.nextId_, 5u);
    EXPECT_EQ(copy.m_c2s.EntryIdAt(3), 5u);
    EXPECT_EQ(Encoded(copy.m_c2s), Encoded(c2s));
    EXPECT_EQ(Encoded(copy.m_s2c), Encoded(fwding.m_s2c));
    const SrvSideFwding constructed(fwding);
    EXPECT_EQ(Encoded(constructed.m_s2c), Encoded(fwding.m_s2c));
    SrvSideC2SRule* twin = NewC2S(0, 22);
    // A refused rule stays with the caller, which is why it is deleted here.
    EXPECT_EQ(c2s.AddEntry(twin), InsertEqualKey);
    delete twin;

    // A stored list with a repeated listening point keeps the first.
    SrvSideC2SRule first;
    // Both rules keep the default listening point, interface 0 and port 999, and differ in the
    // target host, so the surviving text tells which one was kept.
    first.m_sTargetHost = DuDarString("first");
    SrvSideC2SRule second;
    second.m_sTargetHost = DuDarString("second");
    RuleList<SrvSideC2SRule> decoded;
    const DecodeOutcome outcome = DecodeHex(decoded, "00000002" + Encoded(first) + Encoded(second));
    EXPECT_EQ(outcome.warnings,
              "RuleList::Decode() - dropping decoded record - is equal in order to a previously decoded record");
    ASSERT_EQ(decoded.EntryCount(), 1u);
    EXPECT_STREQ(decoded.ElementAt(0)->m_sTargetHost.c_str(), "first");
}

} // namespace
