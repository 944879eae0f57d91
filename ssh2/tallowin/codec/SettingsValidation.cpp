/*
 * Decides whether a whole settings tree is acceptable and, if not, which single message describes
 * it. FirstSettingsFailure walks a table of simple yes-or-no checks, then runs the proxy profile,
 * access list and host rule checks, whose messages also carry the reasons collected in an
 * ErrorInfo. It stops at the first failure, so the order of the checks decides which message is
 * given when several things are wrong. The tree is only read.
 */
#include "ssh2/tallowin/codec/SettingsValidation.h"

#include "DuDarLib/ErrorInfo.h"
#include "ssh2/tallowin/codec/GroupAccountValidation.h"
#include "ssh2/tallowin/codec/ValidationMessage.h"

namespace {

// One row of the table: passes returns true for a good tree, and message is given when it returns
// false. The plain function pointer takes named functions and lambdas without captures alike,
// which lets the table be constexpr.
struct Check {
    bool (*passes)(const SettingsRoot& tree);
    const char16_t* message;
};

// Both ends are included. Byte-sized settings widen to DWORD without changing their value.
bool Between(DWORD value, DWORD low, DWORD high) { return value >= low && value <= high; }
// Levels 0 to 4 are the ordinary ones; 9 is the custom level of the section decoder, where the
// event flags count one by one. 5 to 8 are refused.
bool IsLogLevel(BYTE level) { return level <= 4 || level == 9; }

bool PortsInRange(const SettingsRoot& tree)
{
    const BindingList& bindings = tree.m_server.m_bindings;
    // Port 0 is refused and 65535 accepted. An empty list passes here, because the first row of
    // the table already refuses it with a message of its own.
    for (DWORD i = 0; i < bindings.EntryCount(); ++i)
        if (!Between(bindings.ElementAt(i)->m_port, 1, 65535))
            return false;
    return true;
}

bool RepeatDividesTheDay(const SettingsRoot& tree)
{
    BYTE repeat = tree.m_server.m_logging.m_logFileRolloverRepeatHr;
    // The range test must come first: it stops a repeat of 0 before the division. The values that
    // pass are 1, 2, 3, 4, 6, 8, 12 and 24; 5 fails because 24 % 5 is 4. The rollover hours are
    // thus the same every day.
    return Between(repeat, 1, 24) && 24 % repeat == 0;
}

// These three shorten the rows of the table below; they return references into the tree, so
// nothing is copied.
const LoggingSection& Logging(const SettingsRoot& tree) { return tree.m_server.m_logging; }
const GorvatSection& Gorvat(const SettingsRoot& tree) { return tree.m_server.m_gorvat; }
const SessionSection& Session(const SettingsRoot& tree) { return tree.m_session; }

// clang-format off
constexpr Check Checks[] = {
    {[](const SettingsRoot& t) { return t.m_server.m_bindings.EntryCount() != 0; }, u"no bindings configured for the server to accept connections"},
    {PortsInRange, u"invalid server binding port"},
    {[](const SettingsRoot& t) { return Between(t.m_server.m_acceptDelayMs, 1, 9999); }, u"invalid server accept delay"},
    {[](const SettingsRoot& t) { return IsLogLevel(Logging(t).m_eventLogLevel); }, u"invalid event log log-level value"},
    {[](const SettingsRoot& t) { return IsLogLevel(Logging(t).m_logFileLevel); }, u"invalid log file log-level value"},
    {[](const SettingsRoot& t) { return Logging(t).m_logFileRolloverMb != 0; }, u"invalid log file rollover megabytes"},
    {[](const SettingsRoot& t) { return Logging(t).m_logFileRolloverBaseHr <= 23; }, u"invalid log file rollover base time"},
    {RepeatDividesTheDay, u"invalid log file rollover repeat time"},
    {[](const SettingsRoot& t) { return Between(Gorvat(t).m_maxBufWidth, 40, 9999); }, u"invalid gorvat maximal buffer width value"},
    {[](const SettingsRoot& t) { return Between(Gorvat(t).m_maxBufHeight, 10, 99999); }, u"invalid gorvat maximal buffer height value"},
    {[](const SettingsRoot& t) { return Between(Gorvat(t).m_refreshDelay, 30, 5000); }, u"invalid gorvat minimal refresh delay value"},
    {[](const SettingsRoot& t) { return !t.m_algs.m_encr.m_encrNames.empty(); }, u"at least one encryption method must be enabled"},
    {[](const SettingsRoot& t) { return !t.m_algs.m_cmpr.m_cmprNames.empty(); }, u"at least one compression method must be enabled"},
    {[](const SettingsRoot& t) { return !t.m_algs.m_mac.m_macNames.empty(); }, u"at least one MAC method must be enabled"},
    {[](const SettingsRoot& t) { return Session(t).m_loginTimeout <= 999999; }, u"invalid login timeout value"},
    {[](const SettingsRoot& t) { return Session(t).m_maxLoginAttempts <= 9999; }, u"invalid login attempts value"},
    {[](const SettingsRoot& t) { return Session(t).m_loginAttemptDelay <= 999; }, u"invalid login attempt delay value"},
    {[](const SettingsRoot& t) { return Session(t).m_ipBlockWindowSecs <= 99999; }, u"invalid ip block window value"},
    {[](const SettingsRoot& t) { return Session(t).m_ipBlockThreshold <= 9999; }, u"invalid ip block threshold value"},
    {[](const SettingsRoot& t) { return Session(t).m_ipBlockLockoutSecs <= 99999; }, u"invalid ip block lockout value"},
    {[](const SettingsRoot& t) { return Session(t).m_pwCacheAutoSave <= 2; }, u"invalid password cache auto save setting"},
    {[](const SettingsRoot& t) { return Between(Session(t).m_kerberos5Auth, 1, 3); }, u"invalid kerberos5 authentication disposition setting"},
    {[](const SettingsRoot& t) { return Between(Session(t).m_ntlmAuth, 1, 3); }, u"invalid ntlm authentication disposition setting"},
    {[](const SettingsRoot& t) { return Session(t).m_keepAliveTimeout <= 999999; }, u"invalid keep alive timeout value"},
    {[](const SettingsRoot& t) { return Session(t).m_sessionTimeout <= 999999; }, u"invalid session timeout value"},
    {[](const SettingsRoot& t) { return t.m_proxyProfiles.FindByName(DuDarString("")) == nullptr; }, u"empty proxy profile name"},
};
// clang-format on

std::optional<std::u16string> InvalidProxyProfile(const ProxyProfileList& profiles)
{
    // Returns at the first profile that fails, with the reasons gathered so far in the message. An
    // empty list passes, as proxy profiles are optional.
    ErrorInfo errors;
    for (DWORD i = 0; i < profiles.EntryCount(); ++i)
        if (!profiles.ElementAt(i)->IsValid(errors))
            return CompositeMessage(u"invalid proxy profile: ", errors);
    return std::nullopt;
}

std::optional<std::u16string> InvalidHostRules(const AcceptRules& hosts)
{
    // The two lists count together: a single IP rule or a single DNS-name rule is enough. This
    // case is tested apart from IsValid so that it gets its own message.
    if (hosts.m_ipRules.EntryCount() == 0 && hosts.m_dnsNameRules.EntryCount() == 0)
        return u"at least one rule should be present in the access control host list";
    ErrorInfo errors;
    if (!hosts.IsValid(errors))
        return CompositeMessage(u"invalid host accept rule data: ", errors);
    return std::nullopt;
}

} // namespace

std::optional<std::u16string> FirstSettingsFailure(const SettingsRoot& tree)
{
    // Rows with only an upper bound let 0 through, such as the login timeout, while the accept
    // delay must be at least 1. The last row looks up the empty name, so a nameless proxy profile
    // is reported before the profiles are examined one by one.
    for (const Check& check : Checks)
        if (!check.passes(tree))
            return check.message;
    if (std::optional<std::u16string> failure = InvalidProxyProfile(tree.m_proxyProfiles))
        return failure;
    if (std::optional<std::u16string> failure = FirstAccessListFailure(tree))
        return failure;
    // The last check gives the result of the whole function: nothing here means that every check
    // passed.
    return InvalidHostRules(tree.m_access.m_hosts);
}
