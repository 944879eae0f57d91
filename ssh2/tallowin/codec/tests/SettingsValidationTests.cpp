// The checks of a settings tree: one mutation of a valid tree per row, with the message it gives.
#include "ssh2/tallowin/codec/PellmarSettings.h"

#include "ssh2/tallowin/codec/CodecExceptions.h"

#include <cryptopp/filters.h>
#include <gtest/gtest.h>

#include <functional>

namespace {

// One row: apply changes a tree that was valid before, and failure is the message that the change
// must lead to.
struct Mutation {
    const char* name;
    std::function<void(SettingsRoot&)> apply;
    const char16_t* failure;  // null: the tree stays valid
};

// Relies on the default tree having at least one binding.
void SetPort(SettingsRoot& tree, DWORD port) { tree.m_server.m_bindings.ElementAt(0)->m_port = port; }

// Clears the flags of a set, or leaves just the last one on; in the cipher set that is the none
// cipher. The flags are written directly, so the set is told afterwards through OnMembersChanged.
void DisableAll(AlgorithmSet& set, bool keepLast)
{
    for (size_t i = 0; i < set.FlagCount(); ++i)
        set.Flag(i) = keepLast && i + 1 == set.FlagCount();
    set.OnMembersChanged();
}

LoggingSection& Logging(SettingsRoot& tree) { return tree.m_server.m_logging; }

AcceptRules& Hosts(SettingsRoot& tree) { return tree.m_access.m_hosts; }

// Fills a new rule and then commits it to the list. The commit must succeed for a malformed name
// too, because the row with "bad name" expects the refusal from Validate and not from the list. A
// failed ASSERT leaves only this helper, not the calling test.
void AddHostName(SettingsRoot& tree, const char* name)
{
    DnsNameAcceptRule* rule = Hosts(tree).m_dnsNameRules.CreateNew();
    rule->m_dnsNameRule.m_dnsName = DuDarString(name);
    ASSERT_EQ(Hosts(tree).m_dnsNameRules.CommitNew(), 0u);
}

// Numeric limits are probed at their edges, such as port 65535 accepted and 65536 refused. The
// rollover repeat must fit a day evenly: 8 hours pass, while 5 and 7 do not divide 24 and 0 and 48
// are out of range. Log level 9 is valid although 5 and 8 are not. An empty key exchange set is
// valid, unlike the other three algorithm sets.
const Mutation Mutations[] = {
    {"no binding", [](SettingsRoot& t) { t.m_server.m_bindings.DeleteAll(); }, u"no bindings configured for the server to accept connections"},
    {"port 0", [](SettingsRoot& t) { SetPort(t, 0); }, u"invalid server binding port"},
    {"port 65535", [](SettingsRoot& t) { SetPort(t, 65535); }, nullptr},
    {"port 65536", [](SettingsRoot& t) { SetPort(t, 65536); }, u"invalid server binding port"},
    {"delay 0", [](SettingsRoot& t) { t.m_server.m_acceptDelayMs = 0; }, u"invalid server accept delay"},
    {"delay 9999", [](SettingsRoot& t) { t.m_server.m_acceptDelayMs = 9999; }, nullptr},
    {"delay 10000", [](SettingsRoot& t) { t.m_server.m_acceptDelayMs = 10000; }, u"invalid server accept delay"},
    {"event log level 9", [](SettingsRoot& t) { Logging(t).m_eventLogLevel = 9; }, nullptr},
    {"event log level 5", [](SettingsRoot& t) { Logging(t).m_eventLogLevel = 5; }, u"invalid event log log-level value"},
    {"log file level 8", [](SettingsRoot& t) { Logging(t).m_logFileLevel = 8; }, u"invalid log file log-level value"},
    {"rollover 0 MB", [](SettingsRoot& t) { Logging(t).m_logFileRolloverMb = 0; }, u"invalid log file rollover megabytes"},
    {"base hour 23", [](SettingsRoot& t) { Logging(t).m_logFileRolloverBaseHr = 23; }, nullptr},
    {"base hour 24", [](SettingsRoot& t) { Logging(t).m_logFileRolloverBaseHr = 24; }, u"invalid log file rollover base time"},
    {"repeat 5", [](SettingsRoot& t) { Logging(t).m_logFileRolloverRepeatHr = 5; }, u"invalid log file rollover repeat time"},
    {"repeat 7", [](SettingsRoot& t) { Logging(t).m_logFileRolloverRepeatHr = 7; }, u"invalid log file rollover repeat time"},
    {"repeat 0", [](SettingsRoot& t) { Logging(t).m_logFileRolloverRepeatHr = 0; }, u"invalid log file rollover repeat time"},
    {"repeat 48", [](SettingsRoot& t) { Logging(t).m_logFileRolloverRepeatHr = 48; }, u"invalid log file rollover repeat time"},
    {"repeat 8", [](SettingsRoot& t) { Logging(t).m_logFileRolloverRepeatHr = 8; }, nullptr},
    {"width 39", [](SettingsRoot& t) { t.m_server.m_gorvat.m_maxBufWidth = 39; }, u"invalid gorvat maximal buffer width value"},
    {"height 100000", [](SettingsRoot& t) { t.m_server.m_gorvat.m_maxBufHeight = 100000; }, u"invalid gorvat maximal buffer height value"},
    {"refresh 29", [](SettingsRoot& t) { t.m_server.m_gorvat.m_refreshDelay = 29; }, u"invalid gorvat minimal refresh delay value"},
    {"no cipher", [](SettingsRoot& t) { DisableAll(t.m_algs.m_encr, false); }, u"at least one encryption method must be enabled"},
    {"only the none cipher", [](SettingsRoot& t) { DisableAll(t.m_algs.m_encr, true); }, nullptr},
    {"no compression", [](SettingsRoot& t) { DisableAll(t.m_algs.m_cmpr, false); }, u"at least one compression method must be enabled"},
    {"no MAC", [](SettingsRoot& t) { DisableAll(t.m_algs.m_mac, false); }, u"at least one MAC method must be enabled"},
    {"no key exchange", [](SettingsRoot& t) { DisableAll(t.m_algs.m_kex, false); }, nullptr},
    {"login timeout", [](SettingsRoot& t) { t.m_session.m_loginTimeout = 1000000; }, u"invalid login timeout value"},
    {"login attempts", [](SettingsRoot& t) { t.m_session.m_maxLoginAttempts = 10000; }, u"invalid login attempts value"},
    {"attempt delay", [](SettingsRoot& t) { t.m_session.m_loginAttemptDelay = 1000; }, u"invalid login attempt delay value"},
    {"block window", [](SettingsRoot& t) { t.m_session.m_ipBlockWindowSecs = 100000; }, u"invalid ip block window value"},
    {"block threshold", [](SettingsRoot& t) { t.m_session.m_ipBlockThreshold = 10000; }, u"invalid ip block threshold value"},
    {"block lockout", [](SettingsRoot& t) { t.m_session.m_ipBlockLockoutSecs = 100000; }, u"invalid ip block lockout value"},
    {"auto save", [](SettingsRoot& t) { t.m_session.m_pwCacheAutoSave = 3; }, u"invalid password cache auto save setting"},
    {"kerberos 0", [](SettingsRoot& t) { t.m_session.m_kerberos5Auth = 0; }, u"invalid kerberos5 authentication disposition setting"},
    {"ntlm 4", [](SettingsRoot& t) { t.m_session.m_ntlmAuth = 4; }, u"invalid ntlm authentication disposition setting"},
    {"keep alive", [](SettingsRoot& t) { t.m_session.m_keepAliveTimeout = 1000000; }, u"invalid keep alive timeout value"},
    {"session timeout", [](SettingsRoot& t) { t.m_session.m_sessionTimeout = 1000000; }, u"invalid session timeout value"},
    {"no host rule", [](SettingsRoot& t) { Hosts(t).m_ipRules.DeleteAll(); }, u"at least one rule should be present in the access control host list"},
    {"only a host name rule",
     [](SettingsRoot& t) {
         // The check counts both kinds of host rules, so one host name rule is enough once the IP
         // rules are gone.
         Hosts(t).m_ipRules.DeleteAll();
         AddHostName(t, "*.example.com");
     },
     nullptr},
    {"host rule of 33 bits", [](SettingsRoot& t) { Hosts(t).m_ipRules.ElementAt(0)->m_ipRule.m_sigBits = 33; },
     u"invalid host accept rule data: [Error] IpRule::IsValid(): invalid significant bits value"},
    {"host rule of 32 bits", [](SettingsRoot& t) { Hosts(t).m_ipRules.ElementAt(0)->m_ipRule.m_sigBits = 32; }, nullptr},
    {"invalid host name", [](SettingsRoot& t) { AddHostName(t, "bad name"); }, u"invalid host accept rule data: "},
    {"first failure wins",
     [](SettingsRoot& t) {
         // Both values are invalid, and the session one is set first. The expected message is
         // still the server's, so the result follows the order of the checks and not that of the
         // changes.
         t.m_session.m_sessionTimeout = 1000000;
         t.m_server.m_acceptDelayMs = 0;
     },
     u"invalid server accept delay"},
};

class SettingsValidationTest : public testing::TestWithParam<Mutation> {};

// Runs one row through the ways a tree can be refused: a false result, an exception asked for by
// the call, an exception asked for by the container, and a refused SetSettings.
TEST_P(SettingsValidationTest, GivesItsMessage)
{
    PellmarSettings settings(false);
    SettingsRoot tree;
    // The untouched default tree must pass first; otherwise a failure further down could not be
    // put down to the row's change.
    ASSERT_TRUE(settings.Validate(tree, false));
    GetParam().apply(tree);
    // With true as the second argument a failed check would throw, so a row that is wrongly
    // refused shows its exception in the test output.
    if (GetParam().failure == nullptr) {
        EXPECT_TRUE(settings.Validate(tree, true));
        return;
    }
    // Without throwing, the only sign of the failure is the result. Status still holds the success
    // text, so a caller that needs the reason has to ask for the exception.
    EXPECT_FALSE(settings.Validate(tree, false));
    EXPECT_EQ(settings.Status(), u"The operation completed successfully");
    try {
        // The second argument makes this call throw although the container was built with false.
        // This is how the message is obtained.
        settings.Validate(tree, true);
        FAIL() << "no exception";
    } catch (const PellmarCfgException& e) {
        EXPECT_EQ(e.Message(), GetParam().failure);
    }
    // The constructor's flag is enough by itself: this container throws although the call passes
    // false.
    PellmarSettings throwing(true);
    EXPECT_THROW(throwing.Validate(tree, false), PellmarCfgException);
    // SetSettings makes the same checks and reports the refusal by its result, so a container does
    // not take over an invalid tree.
    EXPECT_FALSE(settings.SetSettings(tree));
}

INSTANTIATE_TEST_SUITE_P(Checks, SettingsValidationTest, testing::ValuesIn(Mutations),
                         [](const testing::TestParamInfo<Mutation>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, and they must be unique. "port 0" becomes "port_0", so two
                             // rows must not differ in punctuation alone.
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

// Shows that Decode validates what it has read. The invalid file is made by changing one byte of a
// valid encoded one, because a container refuses to hold the invalid tree.
TEST(SettingsValidation, ADecodedFileThatFailsACheckIsRefusedWithItsMessage)
{
    PellmarSettings source(false);
    SettingsRoot tree;
    tree.m_session.m_ntlmAuth = 4;
    ASSERT_FALSE(source.SetSettings(tree));
    // Encoding does not validate: write the bad tree through a container that holds it.
    PellmarSettings holder(false);
    SettingsRoot valid;
    // The value is a marker: it is written high byte first, so the bytes 13 57 24 68 can be
    // searched for in the encoded file.
    valid.m_session.m_maxSubsequentFaultBytes = 0x13572468;  // the session's last field, found below
    ASSERT_TRUE(holder.SetSettings(valid));
    std::string bytes;
    {
        CryptoPP::StringSink sink(bytes);
        ASSERT_TRUE(holder.Encode(sink));
    }
    // Takes the first match, so the marker must not occur earlier in the file.
    const size_t last = bytes.find("\x13\x57\x24\x68");
    ASSERT_NE(last, std::string::npos);
    // The fields in between take 1 + 8 + 1 = 10 bytes, which puts the one-byte ntlmAuth at last -
    // 11. The file keeps its length, so the rest decodes as before. A field added between the two
    // changes this offset.
    bytes[last - 11] = 4;  // ntlmAuth: then a boolean, two uint32 and a boolean before the last field
    CryptoPP::StringStore store(bytes);
    EXPECT_FALSE(source.Decode(store));
    // Unlike Validate, a failed Decode leaves its message in Status.
    EXPECT_EQ(source.Status(), u"invalid ntlm authentication disposition setting");
}

} // namespace
