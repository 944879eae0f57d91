/*
 * Keeps the per-session rules of the server: what a client sees before login, how failed logins
 * are limited, which authentication is open to it and how an established session is kept alive.
 * The data members are plain values; DescribeMembers gives them names, defaults, ranges and the
 * conditions under which some can be edited, and Code gives them their stored form. Encode and
 * Decode share Code and differ just in the coder they pass and in the constness of the record. A
 * new member needs an entry in operator=, DescribeMembers and Code alike.
 */
#include "ssh2/tallowin/model/SessionSection.h"

#include "ssh2/tallowin/model/MemberConditions.h"
#include "ssh2/tallowin/model/MemberDescription.h"
#include "ssh2/tallowin/model/RecordCoding.h"
#include "ssh2/tallowin/model/SettingsEnums.h"

// The member initializers in the header are zeros, not the defaults. For the two authentication
// members 0 is not even a listed choice, since AuthDispNDEnumInfo starts at 1, so the record is
// not usable until the described defaults are applied here.
SessionSection::SessionSection() { SetDefaults(false); }

SessionSection::~SessionSection() = default;

// Assigns member by member and leaves the base class out, so the description and evaluation state
// of the target stays its own. A member left out here would silently keep its old value after a
// copy.
SessionSection& SessionSection::operator=(const SessionSection& other)
{
    m_bannerFile = other.m_bannerFile;
    m_loginTimeout = other.m_loginTimeout;
    m_maxLoginAttempts = other.m_maxLoginAttempts;
    m_loginAttemptDelay = other.m_loginAttemptDelay;
    m_ipBlockWindowSecs = other.m_ipBlockWindowSecs;
    m_ipBlockThreshold = other.m_ipBlockThreshold;
    m_ipBlockLockoutSecs = other.m_ipBlockLockoutSecs;
    m_pwCacheAutoSave = other.m_pwCacheAutoSave;
    m_clearPwFromCacheOnFailure = other.m_clearPwFromCacheOnFailure;
    m_kerberos5Auth = other.m_kerberos5Auth;
    m_ntlmAuth = other.m_ntlmAuth;
    m_startReexchange = other.m_startReexchange;
    m_keepAliveTimeout = other.m_keepAliveTimeout;
    m_sessionTimeout = other.m_sessionTimeout;
    m_tolerateFirstWindowFault = other.m_tolerateFirstWindowFault;
    m_maxSubsequentFaultBytes = other.m_maxSubsequentFaultBytes;
    return *this;
}

void SessionSection::DescribeMembers(MemberMap& map)
{
    // The empty default means that no banner is sent until a file is named.
    map.Insert(MemberInfo(u"bannerFile", &m_bannerFile, u"")
                   .SetCaption(u"Banner message file")
                   .SetHelp(u"File whose contents are sent to the client as a banner before the client "
                            u"authenticates. Leave empty for no banner. Content that is not UTF-8 is converted "
                            u"to UTF-8.")
                   .SetOptions(1));
    map.InsertSeparator();
    // 0 has to stay inside the range because it is the setting for no limit, not a timeout of zero
    // seconds. The upper bound of 999999 seconds is about eleven and a half days.
    map.Insert(WithRange(MemberInfo(u"loginTimeout", &m_loginTimeout, 60)
                             .SetCaption(u"Login timeout (s)")
                             .SetHelp(u"Seconds allowed from the start of the session to successful "
                                      u"authentication. 0 means no limit."),
                         0, 999999));
    // Here too 0 switches the limit off. With the default of 3 the session ends when the client
    // has used up three attempts without success.
    map.Insert(WithRange(MemberInfo(u"maxLoginAttempts", &m_maxLoginAttempts, 3)
                             .SetCaption(u"Maximum login attempts")
                             .SetHelp(u"Login attempts a client may make before the session is ended. "
                                      u"0 means no limit."),
                         0, 9999));
    // This delay slows down guessing across sessions, as it follows the user name and the IP
    // address, whereas maxLoginAttempts counts within one session.
    map.Insert(WithRange(MemberInfo(u"loginAttemptDelay", &m_loginAttemptDelay, 3)
                             .SetCaption(u"Login attempt delay (s)")
                             .SetHelp(u"Seconds to wait before a new login attempt is accepted after a failed "
                                      u"one with the same user name or from the same IP address."),
                         0, 999));
    map.InsertSeparator();
    // The three IP blocking values work together. With the defaults, failed logins from one
    // address are counted over 300 seconds; 20 of them are still tolerated, the 21st exceeds the
    // threshold, and the address is then blocked for 3600 seconds.
    map.Insert(WithRange(MemberInfo(u"ipBlockWindowSecs", &m_ipBlockWindowSecs, 300)
                             .SetCaption(u"IP blocking - window duration (s)")
                             .SetHelp(u"Length in seconds of the time window over which failed logins from one "
                                      u"IP address are counted."),
                         0, 99999));
    map.Insert(WithRange(MemberInfo(u"ipBlockThreshold", &m_ipBlockThreshold, 20)
                             .SetCaption(u"IP blocking - threshold")
                             .SetHelp(u"An IP address is blocked for a time when it originates more than this "
                                      u"many failed login attempts within one window."),
                         0, 9999));
    // The default is one hour, and the upper bound of 99999 seconds is a little under 28 hours.
    map.Insert(WithRange(MemberInfo(u"ipBlockLockoutSecs", &m_ipBlockLockoutSecs, 3600)
                             .SetCaption(u"IP blocking - lockout time (s)")
                             .SetHelp(u"Seconds an IP address stays blocked after it exceeded the threshold."),
                         0, 99999));
    map.InsertSeparator();
    // The default must be one of the values listed by the enumeration object passed with it.
    // PwCachePkAccounts is 1, which that object names "pkAccounts".
    map.Insert(MemberInfo(u"pwCacheAutoSave", &m_pwCacheAutoSave, PwCachePkAccounts,
                          &PwCacheAutoSaveEnumInfo::Instance())
                   .SetCaption(u"Password cache auto-save behavior")
                   .SetHelp(u"Which accounts' passwords are kept in the password cache, which public-key "
                            u"logins need: never, accounts that use public-key authentication, or all "
                            u"accounts."));
    // Off by default because the removal does not depend on why the Windows logon failed: a
    // passing fault would also cost the user the cached password.
    map.Insert(MemberInfo(u"clearPwFromCacheOnFailure", &m_clearPwFromCacheOnFailure, false)
                   .SetCaption(u"Clear password from cache on failure")
                   .SetHelp(u"When a user authenticated by public key or as a virtual account but the Windows "
                            u"logon then fails, remove the cached password; it must then be entered again, "
                            u"whatever the cause of the failure."));
    map.InsertSeparator();
    // Kerberos and NTLM exclude each other as required methods, so each is open for editing while
    // the other is not AuthRequired. Both start at AuthAllowed, 2, and so both are enabled at
    // first; setting ntlmAuth to 3 disables this member, and setting it back to 1 or 2 enables it
    // again.
    map.Insert(WhenEnabled(MemberInfo(u"kerberos5Auth", &m_kerberos5Auth, AuthAllowed,
                                      &AuthDispNDEnumInfo::Instance())
                               .SetCaption(u"Kerberos 5 authentication")
                               .SetHelp(u"Whether Kerberos 5 user authentication through SSPI/GSS-API is "
                                        u"disabled, allowed or required."),
                           MakeNotEquals<DWORD>(&m_ntlmAuth, AuthRequired)));
    // The mirror image of the condition on kerberos5Auth; the two must be changed together or the
    // exclusion holds in one direction only.
    map.Insert(WhenEnabled(MemberInfo(u"ntlmAuth", &m_ntlmAuth, AuthAllowed, &AuthDispNDEnumInfo::Instance())
                               .SetCaption(u"NTLM authentication")
                               .SetHelp(u"Whether NTLM user authentication through SSPI/GSS-API is disabled, "
                                        u"allowed or required."),
                           MakeNotEquals<DWORD>(&m_kerberos5Auth, AuthRequired)));
    map.InsertSeparator();
    // Turning this off stops re-exchanges that the server would start; those the client asks for
    // still go through.
    map.Insert(MemberInfo(u"startReexchange", &m_startReexchange, true)
                   .SetCaption(u"Start key re-exchange")
                   .SetHelp(u"Start a key re-exchange at regular intervals during a session. When off, a "
                            u"re-exchange that the client starts is still accepted."));
    // Keep-alive and session timeout are separate switches. With the defaults of 60 and 0, a quiet
    // client is probed after a minute, but a session is not ended for inactivity.
    map.Insert(WithRange(MemberInfo(u"keepAliveTimeout", &m_keepAliveTimeout, 60)
                             .SetCaption(u"Keep-alive / broken session detection (s)")
                             .SetHelp(u"After this many seconds without traffic a small packet is sent to the "
                                      u"client, to detect a vanished client and keep intermediate hosts from "
                                      u"dropping the connection. 0 disables it."),
                         0, 999999));
    map.Insert(WithRange(MemberInfo(u"sessionTimeout", &m_sessionTimeout, 0)
                             .SetCaption(u"Session timeout (s)")
                             .SetHelp(u"Seconds a session may stay inactive before it is ended. 0 disables it."),
                         0, 999999));
    map.InsertSeparator();
    map.Insert(MemberInfo(u"tolerateFirstWindowFault", &m_tolerateFirstWindowFault, true)
                   .SetCaption(u"Tolerate first window fault")
                   .SetHelp(u"Accept one packet from the client that exceeds the available channel window; "
                            u"some clients need it."));
    // The byte allowance matters once a first violation has been tolerated, so it can be edited
    // while tolerateFirstWindowFault is on; the 1 in the condition stands for true.
    map.Insert(WhenEnabled(MemberInfo(u"maxSubsequentFaultBytes", &m_maxSubsequentFaultBytes, 35000)
                               .SetCaption(u"Max subsequent fault bytes")
                               .SetHelp(u"How many bytes beyond the channel window the client may still send "
                                        u"after its first window violation."),
                           MakeEquals<BYTE>(&m_tolerateFirstWindowFault, 1)));
}

// Defined ahead of Encode and Decode, which instantiate it with a const and a non-const record.
template <class Coder, class Self>
DWORD SessionSection::Code(Coder&& coder, Self& self)
{
    // The sequence and the width of each call make up the stored format, so a changed order or
    // type makes existing records unreadable or shifts their values. The enumerated settings take
    // the Byte call to match their BYTE members, while times, counts and sizes take Word32.
    return coder.WideString(self.m_bannerFile, "m_bannerFile")
        .Word32(self.m_loginTimeout, "m_loginTimeout")
        .Word32(self.m_maxLoginAttempts, "m_maxLoginAttempts")
        .Word32(self.m_loginAttemptDelay, "m_loginAttemptDelay")
        .Word32(self.m_ipBlockWindowSecs, "m_ipBlockWindowSecs")
        .Word32(self.m_ipBlockThreshold, "m_ipBlockThreshold")
        .Word32(self.m_ipBlockLockoutSecs, "m_ipBlockLockoutSecs")
        .Byte(self.m_pwCacheAutoSave, "m_pwCacheAutoSave")
        .Boolean(self.m_clearPwFromCacheOnFailure, "m_clearPwFromCacheOnFailure")
        .Byte(self.m_kerberos5Auth, "m_kerberos5Auth")
        .Byte(self.m_ntlmAuth, "m_ntlmAuth")
        .Boolean(self.m_startReexchange, "m_startReexchange")
        .Word32(self.m_keepAliveTimeout, "m_keepAliveTimeout")
        .Word32(self.m_sessionTimeout, "m_sessionTimeout")
        .Boolean(self.m_tolerateFirstWindowFault, "m_tolerateFirstWindowFault")
        .Word32(self.m_maxSubsequentFaultBytes, "m_maxSubsequentFaultBytes")
        .Result();
}

DWORD SessionSection::Encode(EncodeContext& context) const
{
    return Code(RecordEncoder(context, "SessionSection"), *this);
}

DWORD SessionSection::Decode(DecodeContext& context)
{
    return Code(RecordDecoder(context, "SessionSection"), *this);
}
