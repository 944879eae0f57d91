// The settings root: a new tree's state, defaults with and without recursion, the member order,
// copies between trees and the round trip of the stored sections.
#include "ModelTestSupport.h"

#include "ssh2/tallowin/model/SettingsRoot.h"

using namespace modeltest;

namespace {

// Checks a whole settings tree: what a new one holds, how it describes itself, and how defaults,
// assignment, typed scripts and stored bytes carry its state. The fixture gives each test a fresh
// root with a console on it. Tests that move state call ChangeEverySection first, so that a copy
// which did nothing would show, and then compare the "*" descriptions of two trees instead of
// going member by member. Help and header texts belong to the evaluators rather than the data and
// are checked apart.
class SettingsRootTest : public ::testing::Test {
protected:
    // Changes some member of each built section.
    void ChangeEverySection()
    {
        // The order of the two binding lines matters: the port goes into the pending entry, and
        // NewCommit then adds that entry to the list beside the default one. A failed ASSERT_EQ
        // leaves only this helper, not the test that called it.
        for (const char16_t* line : {u"server.acceptDelayMs 1000", u"server.omitVersion true",
                                     u"server.gorvat.maxBufHeight 10", u"server.ext.sftpPlugins \"a.dll;b.dll\"",
                                     u"server.logging.logFileDir \"x\"", u"server.bindings.New.port 2222",
                                     u"server.bindings.NewCommit", u"algs.cmpr.zlib false",
                                     u"session.ntlmAuth required", u"session.bannerFile \"banner\""})
            ASSERT_EQ(m_console.Run(line), "") << ToUtf8(line);
    }

    SettingsRoot m_root;
    // Has to stay below m_root: members are initialised in the order of their declaration, and the
    // console is built from the root.
    Console m_console{m_root};
};

TEST_F(SettingsRootTest, ANewTreeHoldsDefaultsEverywhere)
{
    // The default of this list is one entry with id 1, not an empty list as for domainOrder, so
    // restoring defaults has to build an entry and not just clear.
    EXPECT_EQ(m_root.m_server.m_bindings.EntryCount(), 1u);
    EXPECT_EQ(m_root.m_server.m_bindings.EntryIdAt(0), 1u);
    EXPECT_EQ(m_root.m_server.m_bindings.ElementAt(0)->m_interfaceText, "0.0.0.0");
    EXPECT_EQ(m_root.m_server.m_bindings.ElementAt(0)->m_port, 22u);
    EXPECT_EQ(m_root.m_server.m_acceptDelayMs, 200u);
    EXPECT_FALSE(m_root.m_server.m_omitVersion);
    EXPECT_EQ(m_root.m_server.m_gorvat.m_maxBufWidth, 100u);
    EXPECT_EQ(m_root.m_server.m_gorvat.m_maxBufHeight, 500u);
    EXPECT_EQ(m_root.m_server.m_gorvat.m_refreshDelay, 50u);
    EXPECT_TRUE(m_root.m_server.m_ext.m_sftpPlugins.empty());
    EXPECT_EQ(m_root.m_domainOrder.EntryCount(), 0u);
    // The names follow the switches of the section: with zlib set to false, the later tests expect
    // "none" here.
    EXPECT_EQ(m_root.m_algs.m_cmpr.m_cmprNames, "zlib,none");
    EXPECT_TRUE(m_root.IsDefault());
    EXPECT_EQ(m_console.Query(u"%"), "SetDefaults\r\n");
}

TEST_F(SettingsRootTest, MembersInOrderNoneInline)
{
    std::string order;
    for (const MemberMap::OrderEntry& entry : m_root.GetMemberMap().Order()) {
        order += ToUtf8(entry.name) + " ";
        EXPECT_FALSE(m_root.AccessMemberInfo(entry.name).m_inline) << ToUtf8(entry.name);
    }
    EXPECT_EQ(order, "server algs session domainOrder proxyProfiles access ");
    const std::string help = m_console.Query(u"?");
    // Only the relative positions are compared, so the rest of the help text may change freely.
    EXPECT_LT(help.find("    server, nested type"), help.find("    algs, nested type"));
    EXPECT_LT(help.find("    session, nested type"), help.find("    domainOrder, sorted list"));
    EXPECT_LT(help.find("    proxyProfiles, sorted list"), help.find("    access, nested type"));
}

TEST_F(SettingsRootTest, TheServerSectionDescribesItsOwnMembersAndNested)
{
    ServerSection& server = m_root.m_server;
    EXPECT_TRUE(server.AccessMemberInfo(u"gorvat").m_inline);
    EXPECT_TRUE(server.AccessMemberInfo(u"ext").m_inline);
    EXPECT_FALSE(server.AccessMemberInfo(u"logging").m_inline);
    EXPECT_FALSE(server.AccessMemberInfo(u"bindings").m_inline);
    // Writes the event flags as one digit per event. The expected text below takes its lists from
    // the object itself, so this test fixes how they are shown and not which events are on by
    // default.
    const auto flags = [](const EventList& events) {
        std::string text;
        for (BYTE flag : events.m_flags)
            text += flag ? '1' : '0';
        return text;
    };
    // Being inline does not decide the form: gorvat is inline and logging is not, yet both appear
    // as With blocks, while ext with its single member is written in dotted form.
    EXPECT_EQ(m_console.Query(u"server.*"),
              "With bindings {\r\n  Clear\r\n  CreateNewWithId 1\r\n  New.interface 0.0.0.0\r\n  New.port 22\r\n"
              "  NewCommit\r\n}\r\n"
              "acceptDelayMs 200\r\nomitVersion false\r\n"
              "With logging {\r\n  logToEventLog true\r\n  eventLogLevel logLevelEW\r\n"
              "  eventLogEventList.List \"" + flags(server.m_logging.m_eventLogEventList) + "\"\r\n"
              "  logToFile true\r\n  logFileLevel logLevelEWI\r\n"
              "  logFileEventList.List \"" + flags(server.m_logging.m_logFileEventList) + "\"\r\n"
              "  logFileDir \"Logs\"\r\n  logFileRolloverBySize false\r\n  logFileRolloverMb 4\r\n"
              "  logFileRolloverByTime false\r\n  logFileRolloverBaseHr 0\r\n  logFileRolloverRepeatHr 24\r\n"
              "  logFileUnicode false\r\n  logFileCodePage 0\r\n  logFileWrapColumn 79\r\n}\r\n"
              "With gorvat {\r\n  maxBufWidth 100\r\n  maxBufHeight 500\r\n  refreshDelay 50\r\n}\r\n"
              "ext.sftpPlugins \"\"\r\n");
    ExpectRange(server, {u"acceptDelayMs", 1, 9999});
    for (const RangeCase& range : {RangeCase{u"maxBufWidth", 40, 9999}, RangeCase{u"maxBufHeight", 10, 99999},
                                   RangeCase{u"refreshDelay", 30, 5000}})
        ExpectRange(server.m_gorvat, range);
    // The text is kept exactly as typed, with its outer spaces, both kinds of separator and the
    // empty item between the two semicolons.
    EXPECT_EQ(m_console.Run(u"server.ext.sftpPlugins \" a.dll , b.dll;;c \""), "");
    EXPECT_EQ(ToUtf8(server.m_ext.m_sftpPlugins), " a.dll , b.dll;;c ");
}

TEST_F(SettingsRootTest, RecursiveDefaultsRestoreTheNewState)
{
    ChangeEverySection();
    const std::string changed = m_console.Query(u"*");
    m_root.SetDefaults(false);  // every member is nested: nothing changes
    EXPECT_EQ(m_console.Query(u"*"), changed);
    ASSERT_EQ(m_console.Run(u"SetDefaults"), "");
    // The temporary tree lives until the end of the full expression, long enough for the query to
    // read it.
    EXPECT_EQ(m_console.Query(u"*"), Console(*std::make_unique<SettingsRoot>()).Query(u"*"));
    // The ids start again as well: the changed list held ids 1 and 2, and the rebuilt default
    // entry has id 1.
    EXPECT_EQ(m_root.m_server.m_bindings.EntryIdAt(0), 1u);
    EXPECT_EQ(m_root.m_algs.m_cmpr.m_cmprNames, "zlib,none");
}

TEST_F(SettingsRootTest, TheFullDescriptionTypesBackIntoAnEqualTree)
{
    ChangeEverySection();
    SettingsRoot other;
    Console console(other);
    const std::string script = m_console.Query(u"*");
    // The other tree already holds the default binding. The descriptions can only match because
    // the bindings block opens with Clear; otherwise that entry would remain beside the typed
    // ones.
    TypeBack(console, script);
    EXPECT_EQ(console.Query(u"*"), script);
}

TEST_F(SettingsRootTest, AssignCopiesDataAndKeepsIdsAndEvaluatorState)
{
    ChangeEverySection();
    m_root.m_server.m_bindings.EraseEntry(0);  // leaves id 2 only, next id 2

    SettingsRoot target;
    // Both texts are set before Assign, so that a copy reaching beyond the data would overwrite
    // them.
    target.m_session.AccessMemberInfo(u"loginTimeout").SetHelp(u"target's help");
    target.m_server.m_headerText = u"target page";
    EXPECT_TRUE(target.Assign(m_root));
    EXPECT_EQ(Console(target).Query(u"*"), m_console.Query(u"*"));
    // A new target has its own entry with id 1. The copy replaces the entry together with its id
    // and takes over the counter, so ids stay those of the source and are not numbered afresh.
    EXPECT_EQ(target.m_server.m_bindings.EntryIdAt(0), 2u);
    EXPECT_EQ(target.m_server.m_bindings.nextId_, 2u);
    EXPECT_EQ(target.m_algs.m_cmpr.m_cmprNames, "none");
    EXPECT_EQ(ToUtf8(target.m_session.AccessMemberInfo(u"loginTimeout").m_help), "target's help");
    EXPECT_EQ(ToUtf8(target.m_server.m_headerText), "target page");
}

TEST_F(SettingsRootTest, AFailedListCopyIsReported)
{
    SettingsRoot target;
    // Written by hand to stand for the failure. The new copy has nothing wrong with it, yet Assign
    // must return false and the server section must pass on the same 8: a later copy does not
    // clear an earlier failure.
    target.m_server.m_bindings.af_ = 8;  // an earlier copy failed
    EXPECT_FALSE(target.Assign(m_root));
    EXPECT_EQ(target.m_server.CopyFailure(), 8u);
}

TEST_F(SettingsRootTest, TheStoredSectionsRoundTrip)
{
    ChangeEverySection();
    BufferEncodeContext out;
    const DWORD written = m_root.EncodeSections(out);
    ASSERT_EQ(written, out.m_bytes.size());
    // Table S begins with the two bindings, 0.0.0.0:22 and 0.0.0.0:2222, and the accept delay.
    EXPECT_EQ(Bytes(out.m_bytes.begin(), out.m_bytes.begin() + 24),
              (Bytes{0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 22, 0, 0, 0, 0, 0, 0, 0x08, 0xAE, 0, 0, 0x03, 0xE8}));

    SettingsRoot read;
    DecodeContext in(out.m_bytes.data(), written);
    EXPECT_EQ(read.DecodeSections(in), written);
    EXPECT_EQ(Console(read).Query(u"*"), m_console.Query(u"*"));
    EXPECT_EQ(read.m_algs.m_cmpr.m_cmprNames, "none");

    // The list count and two bindings of eight bytes take 4 + 2 * 8 = 20 bytes, and the accept
    // delay ends at 24, so 23 cuts off its last byte. A cut at 0 already fails on the list, and
    // written - 1 lacks only the final byte.
    for (DWORD cut : {0u, 23u, written - 1})  // in the bindings, the server section, the session
    {
        SettingsRoot partial;
        DecodeContext truncated(out.m_bytes.data(), cut);
        EXPECT_EQ(partial.DecodeSections(truncated), 0u) << cut;
        // The text stops at "m_" because the member that fails differs from cut to cut.
        EXPECT_NE(Errors(truncated).find("called from SettingsRoot::Decode() at m_"), std::string::npos) << cut;
    }
}

} // namespace
