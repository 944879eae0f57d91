// The session section: defaults as the command language shows them, range limits, the enable
// conditions of the GSS-API methods and the window tolerance, and the stored form.
#include "ModelTestSupport.h"

#include "ssh2/tallowin/model/SessionSection.h"
#include "ssh2/tallowin/model/SettingsEnums.h"

using namespace modeltest;

namespace {

// Drives a session section through a Console, which runs instruction lines and answers queries,
// and checks the effect on the members and on the encoded bytes. Two constants hold the state of a
// new section, once as the text of the "*" query and once as stored bytes. Both give the same
// values in the same order, so a changed default has to be changed in both. Each test builds its
// own section, so no settings pass from one test to the next.
const char* const kSessionDefaultDescription =
    "bannerFile \"\"\r\nloginTimeout 60\r\nmaxLoginAttempts 3\r\nloginAttemptDelay 3\r\nipBlockWindowSecs 300\r\n"
    "ipBlockThreshold 20\r\nipBlockLockoutSecs 3600\r\npwCacheAutoSave pkAccounts\r\n"
    "clearPwFromCacheOnFailure false\r\nkerberos5Auth allowed\r\nntlmAuth allowed\r\nstartReexchange true\r\n"
    "keepAliveTimeout 60\r\nsessionTimeout 0\r\ntolerateFirstWindowFault true\r\nmaxSubsequentFaultBytes 35000\r\n";

// Numbers take four bytes, most significant first: 0x012C is 300, 0x0E10 is 3600 and 0x88B8 is
// 35000. Switches and enumeration values take one byte each, and the empty bannerFile is only its
// four-byte length of zero. A member added or moved in the middle shifts everything stored after
// it.
const Bytes DefaultBytes = {
    0x00, 0x00, 0x00, 0x00,                          // bannerFile
    0x00, 0x00, 0x00, 0x3C, 0x00, 0x00, 0x00, 0x03,  // loginTimeout, maxLoginAttempts
    0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x01, 0x2C,  // loginAttemptDelay, ipBlockWindowSecs
    0x00, 0x00, 0x00, 0x14, 0x00, 0x00, 0x0E, 0x10,  // ipBlockThreshold, ipBlockLockoutSecs
    0x01, 0x00, 0x02, 0x02, 0x01,                    // pwCacheAutoSave, clear, kerberos5, ntlm, reexchange
    0x00, 0x00, 0x00, 0x3C, 0x00, 0x00, 0x00, 0x00,  // keepAliveTimeout, sessionTimeout
    0x01, 0x00, 0x00, 0x88, 0xB8,                    // tolerateFirstWindowFault, maxSubsequentFaultBytes
};

TEST(SessionSection, DefaultsAsTheFullDescriptionShowsThem)
{
    SessionSection session;
    Console console(session);
    EXPECT_EQ(console.Query(u"*"), kSessionDefaultDescription);
    // While a section equals its defaults, "%" answers with the one instruction that restores
    // them, where "*" spells out each member.
    EXPECT_EQ(console.Query(u"%"), "SetDefaults\r\n");
    EXPECT_EQ(session.AccessMemberInfo(u"bannerFile").m_options, 1u);
    EXPECT_EQ(ToUtf8(session.AccessMemberInfo(u"keepAliveTimeout").m_caption), "Keep-alive / broken session detection (s)");

    // Separators before loginTimeout, ipBlockWindowSecs, pwCacheAutoSave, kerberos5Auth, startReexchange and
    // tolerateFirstWindowFault.
    std::string layout;
    // Separators come as entries of their own in Order(), so one string can check both the member
    // order and the grouping. Each name is followed by a space, hence the space that ends the
    // expected text.
    for (const MemberMap::OrderEntry& entry : session.GetMemberMap().Order())
        layout += entry.separator ? std::string("| ") : ToUtf8(entry.name) + " ";
    EXPECT_EQ(layout, "bannerFile | loginTimeout maxLoginAttempts loginAttemptDelay | ipBlockWindowSecs "
                      "ipBlockThreshold ipBlockLockoutSecs | pwCacheAutoSave clearPwFromCacheOnFailure | "
                      "kerberos5Auth ntlmAuth | startReexchange keepAliveTimeout sessionTimeout | "
                      "tolerateFirstWindowFault maxSubsequentFaultBytes ");
}

TEST(SessionSection, RangeLimits)
{
    const RangeCase ranges[] = {
        {u"loginTimeout", 0, 999999},    {u"maxLoginAttempts", 0, 9999},   {u"loginAttemptDelay", 0, 999},
        {u"ipBlockWindowSecs", 0, 99999}, {u"ipBlockThreshold", 0, 9999},  {u"ipBlockLockoutSecs", 0, 99999},
        {u"keepAliveTimeout", 0, 999999}, {u"sessionTimeout", 0, 999999},
    };
    SessionSection session;
    for (const RangeCase& range : ranges)
        ExpectRange(session, range);
    Console console(session);
    // Kept out of the table because this member takes the whole DWORD range: 4294967295 is
    // 0xFFFFFFFF, and no larger DWORD exists that could be refused.
    EXPECT_EQ(console.Run(u"maxSubsequentFaultBytes 0"), "");
    EXPECT_EQ(console.Run(u"maxSubsequentFaultBytes 4294967295"), "");
    EXPECT_NE(console.Run(u"pwCacheAutoSave sometimes"), "");
    // This member has no "default" choice. The refused instruction must also leave the old value
    // alone, which the next check shows.
    EXPECT_NE(console.Run(u"kerberos5Auth default"), "");
    EXPECT_EQ(session.m_kerberos5Auth, AuthAllowed);
}

TEST(SessionSection, ARequiredMethodDisablesTheOther)
{
    SessionSection session;
    Console console(session);
    EXPECT_TRUE(InUse(session, u"kerberos5Auth"));
    EXPECT_TRUE(InUse(session, u"ntlmAuth"));
    ASSERT_EQ(console.Run(u"ntlmAuth required"), "");
    EXPECT_FALSE(InUse(session, u"kerberos5Auth"));
    EXPECT_TRUE(InUse(session, u"ntlmAuth"));
    // Back to allowed first, so that the second half shows the effect of kerberos5Auth alone.
    ASSERT_EQ(console.Run(u"ntlmAuth allowed"), "");
    ASSERT_EQ(console.Run(u"kerberos5Auth required"), "");
    EXPECT_TRUE(InUse(session, u"kerberos5Auth"));
    EXPECT_FALSE(InUse(session, u"ntlmAuth"));
    // Conditions do not gate instructions: both can be required this way.
    EXPECT_EQ(console.Run(u"ntlmAuth required"), "");
    EXPECT_EQ(session.m_ntlmAuth, AuthRequired);
}

TEST(SessionSection, TheFaultByteLimitFollowsTheTolerance)
{
    SessionSection session;
    Console console(session);
    // 1000 differs from the default 35000, so the last check can tell a value that was kept from
    // one that was reset when the tolerance went off.
    ASSERT_EQ(console.Run(u"maxSubsequentFaultBytes 1000"), "");
    EXPECT_TRUE(InUse(session, u"maxSubsequentFaultBytes"));
    ASSERT_EQ(console.Run(u"tolerateFirstWindowFault false"), "");
    EXPECT_FALSE(InUse(session, u"maxSubsequentFaultBytes"));
    EXPECT_EQ(session.m_maxSubsequentFaultBytes, 1000u);
}

TEST(SessionSection, StoredFormAndRoundTrip)
{
    SessionSection session;
    BufferEncodeContext out;
    EXPECT_EQ(session.Encode(out), DefaultBytes.size());
    EXPECT_EQ(out.m_bytes, DefaultBytes);

    Console console(session);
    // Each line moves a member away from its default, so the comparison after decoding cannot pass
    // on a new section's own values.
    for (const char16_t* line : {u"bannerFile \"C:\\\\banner.txt\"", u"loginTimeout 999999", u"pwCacheAutoSave never",
                                 u"ntlmAuth required", u"tolerateFirstWindowFault false",
                                 u"maxSubsequentFaultBytes 4294967295"})
        ASSERT_EQ(console.Run(line), "") << ToUtf8(line);
    BufferEncodeContext changed;
    const DWORD written = session.Encode(changed);
    ASSERT_EQ(written, changed.m_bytes.size());
    // The doubled backslash of the instruction stands for one, so the path is C:\banner.txt with
    // 13 characters. It is stored as UTF-16, low byte first, and its length counts bytes: 13 * 2 =
    // 26.
    EXPECT_EQ(Bytes(changed.m_bytes.begin(), changed.m_bytes.begin() + 8), (Bytes{0, 0, 0, 26, 'C', 0, ':', 0}));

    SessionSection read;
    DecodeContext in(changed.m_bytes.data(), written);
    EXPECT_EQ(read.Decode(in), written);
    Console readConsole(read);
    EXPECT_EQ(readConsole.Query(u"*"), console.Query(u"*"));
}

TEST(SessionSection, ACopyTakesTheDataOnly)
{
    SessionSection source;
    Console console(source);
    ASSERT_EQ(console.Run(u"sessionTimeout 77"), "");
    ASSERT_EQ(console.Run(u"bannerFile \"b\""), "");
    SessionSection target;
    // Set before the assignment, so that an operator= that also copied the page texts would
    // overwrite it and be noticed.
    target.m_headerText = u"own page";
    target = source;
    EXPECT_EQ(target.m_sessionTimeout, 77u);
    EXPECT_EQ(ToUtf8(target.m_bannerFile), "b");
    EXPECT_EQ(ToUtf8(target.m_headerText), "own page");
    EXPECT_EQ(Console(target).Query(u"*"), console.Query(u"*"));
}

} // namespace
