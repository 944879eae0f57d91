// Entry variants: what the lists of groups, accounts and the root make as new, default, cloned
// and decoded entries.
#include "RuleTestSupport.h"

#include "ssh2/tallowin/model/ConnectRules.h"
#include "ssh2/tallowin/model/ListenRuleLists.h"
#include "ssh2/tallowin/model/ProxyProfileList.h"
#include "ssh2/tallowin/model/RuleEntryVariants.h"

#include <memory>

using namespace ruletest;

namespace {

// "allowConnect proxyProfile ip/bits from-to" of a connect rule.
std::string Summary(const IpConnectRule& rule)
{
    return std::string(rule.m_instr.m_allowConnect ? "allowed " : "refused ") + rule.m_instr.m_proxyProfile.c_str() +
           " " + FormatIpAddress(rule.m_ipRule.m_ip) + "/" + std::to_string(rule.m_ipRule.m_sigBits) + " " +
           std::to_string(rule.m_portRangeRule.m_portFrom) + "-" + std::to_string(rule.m_portRangeRule.m_portTo);
}

TEST(RuleEntryVariants, GroupAndAccountConnectRules)
{
    // A group's list starts with one rule that lets everything through, whereas an account's list
    // starts empty.
    ConnectRules group;
    EXPECT_EQ(Summary(*group.m_ipRules.ElementAt(0)), "allowed Default 0.0.0.0/0 1-65535");
    EXPECT_EQ(group.m_ipRules.ElementAt(0)->m_instr.m_targetPort, 0u);

    AccountConnectRules account;
    EXPECT_EQ(account.m_ipRules.EntryCount(), 0u);
    // The empty account list has no entry to look at, so its variant is seen in the pending entry,
    // which refuses by default.
    EXPECT_EQ(Summary(*account.m_ipRules.CreateNew()), "refused Default 0.0.0.0/0 1-65535");
    const DnsNameConnectRule& name = *account.m_dnsNameRules.CreateNew();
    EXPECT_FALSE(name.m_instr.m_allowConnect);
    EXPECT_STREQ(name.m_instr.m_proxyProfile.c_str(), "Default");

    // SetDefaults on an entry restores its variant's defaults, whatever it held.
    IpConnectRule& entry = *group.m_ipRules.ElementAt(0);
    // Moves the entry away from its defaults in two different parts, so that SetDefaults has to
    // reach both the instructions and the address rule.
    entry.m_instr.m_allowConnect = false;
    entry.m_instr.m_proxyProfile = DuDarString("other");
    entry.m_ipRule.m_sigBits = 8;
    entry.SetDefaults(true);
    EXPECT_EQ(Summary(entry), "allowed Default 0.0.0.0/0 1-65535");
    IpConnectRule& accountEntry = *account.m_ipRules.CreateNew();
    accountEntry.m_instr.m_allowConnect = true;
    accountEntry.SetDefaults(true);
    EXPECT_EQ(Summary(accountEntry), "refused Default 0.0.0.0/0 1-65535");

    // The plain element keeps its own descriptions.
    IpConnectRule plain;
    // The same member is described differently by kind: a plain rule restricts the profile name to
    // no list, while the group's entry draws its values from the profile names in the settings.
    EXPECT_EQ(plain.m_instr.AccessMemberInfo(u"proxyProfile").m_restrictedValues, u"");
    EXPECT_EQ(entry.m_instr.AccessMemberInfo(u"proxyProfile").m_restrictedValues, u"$proxyProfiles.All.profileName");
}

TEST(RuleEntryVariants, FactoriesCopyTheSourceAndKeepTheirDescriptions)
{
    // The source is a plain rule, so its allowConnect is still false, and the copy below reads
    // "refused" although an open rule allows by default.
    IpConnectRule source;
    source.m_ipRule.m_ip = Ip(10, 0, 0, 0);
    source.m_ipRule.m_sigBits = 8;
    source.m_instr.m_proxyProfile = DuDarString("p");
    // The caller owns what Create returns. Its values come from the source but its kind does not:
    // SetDefaults brings back the open rule's defaults, not those of the plain source.
    const std::unique_ptr<IpConnectRule> copy(OpenIpConnectRule::Create(&source));
    ASSERT_TRUE(copy);
    EXPECT_EQ(Summary(*copy), "refused p 10.0.0.0/8 1-65535");
    EXPECT_FALSE(copy->IsDefault());
    copy->SetDefaults(true);
    EXPECT_EQ(Summary(*copy), "allowed Default 0.0.0.0/0 1-65535");
    EXPECT_TRUE(copy->IsDefault());

    // A source with a recorded failure passes it on and nothing more.
    source.m_allocFailure = 24;
    const std::unique_ptr<IpConnectRule> failed(OpenIpConnectRule::Create(&source));
    // Create still returns an object, so a caller has to look at m_allocFailure and not just for
    // null. The 0 bits are the default; the source's 8 were not copied.
    EXPECT_EQ(failed->m_allocFailure, 24u);
    EXPECT_EQ(failed->m_ipRule.m_sigBits, 0);
}

TEST(RuleEntryVariants, GroupListenRuleAndItsAcceptRules)
{
    GroupListenRules group;
    ListenRule& rule = *group.ElementAt(0);
    // Emptied so that the clone can show the difference: a copy has to keep 0 accept rules and not
    // fall back to the one default entry.
    rule.m_instr.m_acceptRules.m_ipRules.DeleteAll();
    const std::unique_ptr<ListenRule> clone(OpenListenRule::Create(&rule));
    EXPECT_EQ(clone->m_instr.m_acceptRules.m_ipRules.EntryCount(), 0u);
    clone->SetDefaults(true);
    // Setting the defaults puts the open accept rule back, again under id 1.
    ASSERT_EQ(clone->m_instr.m_acceptRules.m_ipRules.EntryCount(), 1u);
    EXPECT_EQ(clone->m_instr.m_acceptRules.m_ipRules.EntryIdAt(0), 1u);
    EXPECT_TRUE(clone->m_instr.m_acceptRules.m_ipRules.ElementAt(0)->m_instr.m_allowConnect);
    // A new accept rule inside it is open too.
    EXPECT_TRUE(clone->m_instr.m_acceptRules.m_ipRules.CreateNew()->m_instr.m_allowConnect);

    // The account's counterpart refuses listening and starts without accept rules.
    AccountListenRules account;
    const ListenRule& plain = *account.CreateNew();
    EXPECT_FALSE(plain.m_instr.m_allowListen);
    EXPECT_EQ(plain.m_instr.m_acceptRules.m_ipRules.EntryCount(), 0u);
}

TEST(RuleEntryVariants, FlaggedListsGetTheirDefaultEntryBack)
{
    ProxyProfileList profiles;
    // The list counts as default by the content of its entry, not just by holding one entry.
    profiles.ElementAt(0)->m_profileName = DuDarString("renamed");
    EXPECT_FALSE(profiles.IsDefault());
    profiles.DeleteAll();
    profiles.SetDefaults(true);
    ASSERT_EQ(profiles.EntryCount(), 1u);
    // The restored entry gets id 1 again, the same as in a new list, and not the next free number.
    EXPECT_EQ(profiles.EntryIdAt(0), 1u);
    EXPECT_STREQ(profiles.ElementAt(0)->m_profileName.c_str(), "Default");

    // Stored variants read back into the same values: nothing marks a variant.
    ConnectRules group;
    const std::string stored = Encoded(group);
    ConnectRules decoded;
    // The whole input has to be consumed; coding the result again then shows that no value was
    // lost.
    EXPECT_EQ(DecodeHex(decoded, stored).read, HexToByteVector(stored).size());
    EXPECT_EQ(Encoded(decoded), stored);
    EXPECT_TRUE(decoded.IsDefault());
}

// Records are made from the defaults worked out once per kind; each describes its members only when asked,
// the variants' changes to their parts' descriptions included, and copies of a part describe its own.
TEST(RuleEntryVariants, RecordsMadeLaterDescribeTheirVariantsDefaults)
{
    // The second round runs when the defaults have certainly been worked out, and has to give the
    // same answers as the first.
    for (int round = 0; round < 2; ++round) {
        // A null source asks for an entry with the variant's own defaults.
        const std::unique_ptr<IpAcceptRule> accept(OpenIpAcceptRule::Create(nullptr));
        EXPECT_TRUE(accept->m_instr.m_allowConnect);
        EXPECT_TRUE(accept->m_instr.AccessMemberInfo(u"allowConnect").m_boolDefault);
        EXPECT_TRUE(accept->IsDefault());
        const std::unique_ptr<ListenRule> listen(OpenListenRule::Create(nullptr));
        EXPECT_TRUE(listen->m_instr.AccessMemberInfo(u"allowListen").m_boolDefault);
        // The variant reaches down through nested lists: the accept rule inside the listen rule
        // describes itself as allowing by default too.
        EXPECT_TRUE(listen->m_instr.m_acceptRules.m_ipRules.ElementAt(0)->m_instr.AccessMemberInfo(u"allowConnect").m_boolDefault);
        const std::unique_ptr<IpConnectRule> connect(OpenIpConnectRule::Create(nullptr));
        const MemberInfo& profile = connect->m_instr.AccessMemberInfo(u"proxyProfile");
        EXPECT_STREQ(profile.m_bufferDefault.c_str(), "Default");
        EXPECT_TRUE(connect->m_instr.AccessMemberInfo(u"allowConnect").m_boolDefault);
        EXPECT_TRUE(connect->IsDefault());
        const std::unique_ptr<ProxyProfile> named(DefaultNamedProxyProfile::Create(nullptr));
        EXPECT_STREQ(named->AccessMemberInfo(u"profileName").m_bufferDefault.c_str(), "Default");
        EXPECT_TRUE(named->IsDefault());

        // A copied part takes the values but not the variant's changes to the descriptions, so its
        // described default for allowConnect is false again.
        ConnectInstructions copied(connect->m_instr);
        EXPECT_EQ(copied.AccessMemberInfo(u"proxyProfile").m_restrictedValues, u"");
        EXPECT_FALSE(copied.AccessMemberInfo(u"allowConnect").m_boolDefault);
        AcceptInstructions assigned;
        // Assignment acts like the copy constructor: the value true arrives, while the target goes
        // on describing false as its default.
        assigned = accept->m_instr;
        EXPECT_TRUE(assigned.m_allowConnect);
        EXPECT_FALSE(assigned.AccessMemberInfo(u"allowConnect").m_boolDefault);
    }
}

} // namespace
