/*
 * Checks one group or account record, or the access lists of a whole settings tree, and hands back
 * the message of the first failure, or no value when everything passes. Each record goes through
 * two stages: a table of tests on its own values, then a fixed sequence of rule list and proxy
 * profile checks, which runs only when the first stage found nothing. Groups and accounts share
 * the templates and differ just in their tables and message texts. The records are only read and
 * no state is kept, so the order of rows and calls alone decides which of several failures is
 * reported.
 */
#include "ssh2/tallowin/codec/GroupAccountValidation.h"

#include "ssh2/tallowin/codec/ValidationMessage.h"

namespace {

// One row of a check table: a test, and the message handed back when the test gives false.
template <class Record>
struct ValueCheck {
    // A plain function pointer, so the lambdas in the tables must capture nothing.
    bool (*passes)(const Record& record);
    const char16_t* message;
};

// Every check of a record's own values, in order.
template <class Record, size_t Count>
std::optional<std::u16string> FirstValueFailure(const ValueCheck<Record> (&checks)[Count], const Record& record)
{
    // Stops at the first test that gives false, so row order is priority order. A row meant for
    // one kind of record must give true for the other kind, as the rows that start with IsWindows
    // do.
    for (const ValueCheck<Record>& check : checks)
        if (!check.passes(record))
            return check.message;
    return std::nullopt;
}

// The limit itself is still allowed, since the rows compare with <=.
constexpr DWORD MaxWaitTime = LogonCommand::MaxWaitTimeLimit;

// Both bounds are included. The group table uses it where 0 has to be refused: a group logon type
// of 0 fails Between(0, 1, 2), while the account table tests <= 2 and lets 0 through.
bool Between(DWORD value, DWORD low, DWORD high) { return value >= low && value <= high; }
bool IsWindows(const Group& group) { return !group.IsVirtual(); }
bool IsWindows(const Account& account) { return !account.IsVirtual(); }

// clang-format off
constexpr ValueCheck<Group> GroupChecks[] = {
    {[](const Group& g) { return IsWindows(g) || !g.m_group.empty(); }, u"empty virtual group name"},
    {[](const Group& g) { return !IsWindows(g) || g.m_groupType <= GroupDomain; }, u"invalid windows group type"},
    {[](const Group& g) { return !IsWindows(g) || g.m_groupType != GroupDomain || !g.m_winDomain.empty(); }, u"empty windows group domain name"},
    {[](const Group& g) { return !IsWindows(g) || g.m_groupType == GroupEveryone || !g.m_group.empty(); }, u"empty windows group name"},
    {[](const Group& g) { return Between(g.m_logonType, 1, 2); }, u"invalid group logon type data"},
    {[](const Group& g) { return Between(g.m_passwordAuth, 1, 3); }, u"invalid group password authentication disposition data"},
    {[](const Group& g) { return Between(g.m_publicKeyAuth, 1, 3); }, u"invalid group public key authentication disposition data"},
    {[](const Group& g) { return g.m_onLogonCmd.m_maxWaitTime <= MaxWaitTime; }, u"invalid group on-logon cmd wait time data"},
    {[](const Group& g) { return g.m_onLogoffCmd.m_maxWaitTime <= MaxWaitTime; }, u"invalid group on-logoff cmd wait time data"},
};

// Example: a virtual account with a group name, an empty m_winAccount and m_useDefaultWinAccount
// false passes the first row and fails the second; with the flag set it passes both. A Windows
// account of type GroupDomain with an empty m_winDomain gets as far as the fifth row. The type
// range is tested before the rows that compare the type, so an out-of-range type is reported as
// such and not as a missing name.
constexpr ValueCheck<Account> AccountChecks[] = {
    {[](const Account& a) { return IsWindows(a) || !a.m_group.empty(); }, u"empty virtual account group name"},
    {[](const Account& a) { return IsWindows(a) || a.m_useDefaultWinAccount || !a.m_winAccount.empty(); }, u"empty virtual account windows account name"},
    {[](const Account& a) { return !IsWindows(a) || !a.m_winAccount.empty(); }, u"empty windows account name"},
    {[](const Account& a) { return !IsWindows(a) || a.m_groupType <= GroupDomain; }, u"invalid account primary group type"},
    {[](const Account& a) { return !IsWindows(a) || a.m_groupType != GroupDomain || !a.m_winDomain.empty(); }, u"empty account group domain name"},
    {[](const Account& a) { return !IsWindows(a) || a.m_groupType == GroupEveryone || !a.m_group.empty(); }, u"empty account group name"},
    {[](const Account& a) { return a.m_logonType <= 2; }, u"invalid account logon type data"},
    {[](const Account& a) { return a.m_passwordAuth <= 3; }, u"invalid account password authentication disposition data"},
    {[](const Account& a) { return a.m_publicKeyAuth <= 3; }, u"invalid account public key authentication disposition data"},
    {[](const Account& a) { return a.m_permitRemoteAdmin <= 2; }, u"invalid account permit remote administration data"},
    {[](const Account& a) { return a.m_mapRemoteHomeDir <= 2; }, u"invalid account map remote home dir data"},
    {[](const Account& a) { return a.m_mapRememberedShares <= 2; }, u"invalid account map remembered shares data"},
    {[](const Account& a) { return a.m_onLogonCmd.m_maxWaitTime <= MaxWaitTime; }, u"invalid account on-logon cmd wait time data"},
    {[](const Account& a) { return a.m_onLogoffCmd.m_maxWaitTime <= MaxWaitTime; }, u"invalid account on-logoff cmd wait time data"},
    {[](const Account& a) { return a.m_allowSessionJobBreakaway <= 2; }, u"invalid account allow session job breakaway data"},
    {[](const Account& a) { return a.m_permitTerminalShell <= 2; }, u"invalid account permit terminal shell data"},
    {[](const Account& a) { return a.m_permitExecRequests <= 2; }, u"invalid account permit exec request data"},
    {[](const Account& a) { return a.m_permitScp <= 2; }, u"invalid account permit SCP data"},
    {[](const Account& a) { return a.m_permitSftp <= 2; }, u"invalid account permit SFTP data"},
    {[](const Account& a) { return a.m_permitC2SForwarding <= 2; }, u"invalid account permit C2S port forwarding data"},
    {[](const Account& a) { return a.m_permitS2CForwarding <= 2; }, u"invalid account permit S2C port forwarding data"},
};
// clang-format on

// The messages of the rule checks of one record kind.
struct RuleCheckTexts {
    // The texts ending in a colon and a space are prefixes: CompositeMessage receives them
    // together with the errors that IsValid collected.
    const char16_t* invalidConnectRules;
    const char16_t* invalidListenRules;
    // The undefined-profile texts are whole messages and are returned as they stand.
    const char16_t* undefinedIpConnectProfile;
    const char16_t* undefinedDnsNameConnectProfile;
    const char16_t* invalidC2SRules;
    const char16_t* undefinedC2SProfile;
    const char16_t* invalidS2CRules;
};

// Filled by position. All fields have the same type, so two swapped lines would still compile and
// report the wrong message; keep the order of the struct.
constexpr RuleCheckTexts GroupRuleTexts = {
    u"invalid group connect rule data: ",
    u"invalid group listen rule data: ",
    u"undefined proxy profiles referenced in group ip connect rule data",
    u"undefined proxy profiles referenced in group dnsname connect rule data",
    u"invalid group server-side c2s rule data: ",
    u"undefined proxy profiles referenced in group server-side c2s rule data",
    u"invalid group server-side s2c rule data: ",
};

constexpr RuleCheckTexts AccountRuleTexts = {
    u"invalid account connect rule data: ",
    u"invalid account listen rule data: ",
    u"undefined proxy profiles referenced in account ip connect rule data",
    u"undefined proxy profiles referenced in account dnsname connect rule data",
    u"invalid account server-side c2s rule data: ",
    u"undefined proxy profiles referenced in account server-side c2s rule data",
    u"invalid account server-side s2c rule data: ",
};

// The size test comes first, so an empty reference is refused without a lookup.
bool NamesProfile(const ProxyProfileList& profiles, const DuDarString& reference)
{
    return reference.size() != 0 && profiles.FindByName(reference) != nullptr;
}

// These overloads hide where each rule type keeps its profile name, so that AllReferencesDefined
// can serve all three lists. Another rule type needs its own overload. The result refers into the
// rule and lives no longer than it.
const DuDarString& ProxyReference(const IpConnectRule& rule) { return rule.m_instr.m_proxyProfile; }
const DuDarString& ProxyReference(const DnsNameConnectRule& rule) { return rule.m_instr.m_proxyProfile; }
const DuDarString& ProxyReference(const SrvSideC2SRule& rule) { return rule.m_sProxyProfile; }

// One undefined reference fails the whole list, and the message does not say which rule held it. A
// list without entries passes.
template <class Rules>
bool AllReferencesDefined(const ProxyProfileList& profiles, const Rules& rules)
{
    for (DWORD i = 0; i < rules.EntryCount(); ++i)
        if (!NamesProfile(profiles, ProxyReference(*rules.ElementAt(i))))
            return false;
    return true;
}

// The connect rule lists (the DNS-name list only when the IP list passed), the listen rules, the
// connect rules' profiles, then the server-side forwarding rules with their profiles.
template <class Record>
std::optional<std::u16string> FirstRuleFailure(const ProxyProfileList& profiles, const Record& record,
                                               const RuleCheckTexts& texts)
{
    const ConnectRules& connect = record.m_connectRules;
    const SrvSideFwding& forwarding = record.m_srvSideFwding;
    // Each check declares its own ErrorInfo, so a message carries only the texts of the check that
    // failed.
    if (ErrorInfo errors; !(connect.m_ipRules.IsValid(errors) && connect.m_dnsNameRules.IsValid(errors)))
        return CompositeMessage(texts.invalidConnectRules, errors);
    if (ErrorInfo errors; !record.m_listenRules.IsValid(errors))
        return CompositeMessage(texts.invalidListenRules, errors);
    // Profile references are looked up only after the connect and listen rules have passed their
    // own checks, so malformed rule data is reported ahead of an undefined profile.
    if (!AllReferencesDefined(profiles, connect.m_ipRules))
        return texts.undefinedIpConnectProfile;
    if (!AllReferencesDefined(profiles, connect.m_dnsNameRules))
        return texts.undefinedDnsNameConnectProfile;
    if (ErrorInfo errors; !forwarding.m_c2s.IsValid(errors))
        return CompositeMessage(texts.invalidC2SRules, errors);
    if (!AllReferencesDefined(profiles, forwarding.m_c2s))
        return texts.undefinedC2SProfile;
    // The listen and S2C rules get no profile check; ProxyReference has no overload for them.
    if (ErrorInfo errors; !forwarding.m_s2c.IsValid(errors))
        return CompositeMessage(texts.invalidS2CRules, errors);
    return std::nullopt;
}

// Runs check on the entries in list order and hands on the first message unchanged, without adding
// the entry's position.
template <class List, class Check>
std::optional<std::u16string> FirstListFailure(const ProxyProfileList& profiles, const List& list, Check&& check)
{
    for (DWORD i = 0; i < list.EntryCount(); ++i)
        if (std::optional<std::u16string> failure = check(profiles, *list.ElementAt(i)))
            return failure;
    return std::nullopt;
}

} // namespace

std::optional<std::u16string> FirstGroupFailure(const ProxyProfileList& profiles, const Group& group)
{
    if (std::optional<std::u16string> failure = FirstValueFailure(GroupChecks, group))
        return failure;
    return FirstRuleFailure(profiles, group, GroupRuleTexts);
}

std::optional<std::u16string> FirstAccountFailure(const ProxyProfileList& profiles, const Account& account)
{
    if (std::optional<std::u16string> failure = FirstValueFailure(AccountChecks, account))
        return failure;
    return FirstRuleFailure(profiles, account, AccountRuleTexts);
}

std::optional<std::u16string> FirstAccessListFailure(const SettingsRoot& tree)
{
    const ProxyProfileList& profiles = tree.m_proxyProfiles;
    const AccessSection& access = tree.m_access;
    // The same group check serves both group lists, because the rows ask each record whether it is
    // virtual. An empty optional means the list passed, so each later list is walked only while no
    // failure has been found.
    std::optional<std::u16string> failure = FirstListFailure(profiles, access.m_winGroups, FirstGroupFailure);
    if (!failure)
        failure = FirstListFailure(profiles, access.m_virtGroups, FirstGroupFailure);
    if (!failure)
        failure = FirstListFailure(profiles, access.m_winAccounts, FirstAccountFailure);
    if (!failure)
        failure = FirstListFailure(profiles, access.m_virtAccounts, FirstAccountFailure);
    return failure;
}
