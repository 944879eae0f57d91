// The settings file container on real files: the bytes it writes, a hand-written file it reads,
// cut and padded files it refuses with its tree unchanged, status texts and the throwing mode.
#include "ssh2/tallowin/codec/PellmarSettings.h"

#include "ssh2/tallowin/codec/CodecExceptions.h"
#include "ssh2/tallowin/codec/SettingsFile.h"
#include "testsupport/Bytes.h"

#include <cryptopp/filters.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

// Drives PellmarSettings through Encode, Decode, Save and Load and compares the outcome as whole
// byte strings and as single fields. Two sources feed the tests: HandWrittenFile supplies the
// exact bytes of a file, and Fill supplies a tree that differs from a default one. The fixture
// owns a directory on disk and moves bytes between files, strings and the container. A container
// built with false reports failure through its return values and Status, one built with true
// throws PellmarCfgException. Status texts are narrowed character by character only to print them
// in failure messages.
constexpr char16_t Success[] = u"The operation completed successfully";

using testsupport::HexToBytes;

// A 4.03 file from the format tables: one binding 10.0.0.1:2222, event log on at level 9 with a
// flag string of 3 bytes, the log file off at level 1 with 256 flag bytes, every field set; two
// domains, one proxy profile, empty group and account lists, one host rule.
std::string HandWrittenFile()
{
    // Numbers are big-endian and take four bytes, flags and small values one. A string's length
    // counts bytes, not characters: "L:" is UTF-16 little-endian, so 4C003A00 has length 4, while
    // the proxy strings hold one byte per character. The proxy and host sections open with their
    // own byte length: 0x1E is 30, made of count 4, name 6, type 1, host 5, port 4, resolve flag
    // 1, user 5 and the last zero number 4. An edit inside such a section has to adjust that
    // length too.
    return HexToBytes("0000000C 50656C6C6D617220342E3033")                // header "Pellmar 4.03"
           + HexToBytes("00000001 0A000001 000008AE")                    // one binding
           + HexToBytes("000001F4 01")                                   // acceptDelayMs 500, omitVersion
           + HexToBytes("01 09 00000003 010001")                         // event log: on, custom, 3 flags
           + HexToBytes("00 01 00000100") + std::string(256, '\x01')     // log file: off, level 1, 256 flags
           + HexToBytes("00000004 4C003A00")                             // logFileDir "L:"
           + HexToBytes("01 0000000A 00 03 06 01 0000FDE9 00000050")      // rollover..wrap column
           + HexToBytes("00000050 00000019 000003E8")                    // gorvat limits
           + HexToBytes("00000002 5000")                                 // sftpPlugins "P"
           + HexToBytes("01 00 01 00 01  01 00 01 00 01 00 01 00 01  00 01 00 01 00  01 00")  // algorithms
           + HexToBytes("00000002 4200")                                 // bannerFile "B"
           + HexToBytes("0000003C 00000005 00000002 0000012C 0000000A 00000E10")
           + HexToBytes("02 01 03 02 01 00000078 00000E10 01 00001000")
           + HexToBytes("00000002 00000005 00000008 43004F0052005000 00000001 00000000")  // CORP at 5, local at 1
           + HexToBytes("0000001E 00000001 00000002 5078 01 00000001 68 00000438 01 00000001 75 00000000")  // "Px"
           + HexToBytes("00000000 00000000 00000000 00000000")              // no groups, no accounts
           + HexToBytes("0000000E 00000001 C0A80000 10 01 00000000");         // hosts: 192.168.0.0/16 accepted
}

// Gives each test an empty directory, so a test may rely on a file being absent until it writes
// it.
class PellmarSettingsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of each other's
        // directory.
        m_dir = fs::temp_directory_path() / ("pellmar-settings-" + std::to_string(GetCurrentProcessId()));
        // A run that ended before TearDown may have left files under the same id; they would break
        // tests that expect a missing file.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    cpstring Path(const char* name = "settings.bin") const
    {
        std::string path = (m_dir / name).string();
        return cpstring(path.c_str(), static_cast<DWORD>(path.size()), CP_ACP);
    }
    static void Put(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
    static std::string Get(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Encodes into a string, which lets tests compare two trees by their bytes. A failed encode
    // marks the test as failed but still returns whatever reached the sink.
    static std::string Encoded(PellmarSettings& settings)
    {
        std::string bytes;
        CryptoPP::StringSink sink(bytes);
        EXPECT_TRUE(settings.Encode(sink)) << std::string(settings.Status().begin(), settings.Status().end());
        return bytes;
    }
    static bool Decode(PellmarSettings& settings, const std::string& bytes)
    {
        // StringStore refers to the caller's string without copying it, so bytes has to outlive
        // the decoding.
        CryptoPP::StringStore store(bytes);
        return settings.Decode(store);
    }

    fs::path m_dir;
};

void AddBinding(BindingList& bindings, DWORD address, DWORD port)
{
    Binding* binding = bindings.CreateNew();
    binding->m_interface = address;
    binding->m_port = port;
    // The members are written directly, so the binding is told of the change before the list takes
    // it in.
    binding->OnMembersChanged();
    // An ASSERT in a helper leaves only the helper; the calling test is marked failed but runs on.
    ASSERT_EQ(bindings.CommitNew(), 0u);
}

// Every field of the sections away from its default.
void Fill(SettingsRoot& tree)
{
    // Starts from an empty list, so that the file holds exactly the two bindings added here. Their
    // ports differ (2222 and 22), which keeps them from clashing.
    tree.m_server.m_bindings.DeleteAll();
    AddBinding(tree.m_server.m_bindings, 0x0A000001, 2222);
    AddBinding(tree.m_server.m_bindings, 0xC0A80001, 22);
    tree.m_server.m_acceptDelayMs = 750;
    tree.m_server.m_omitVersion = true;
    LoggingSection& logging = tree.m_server.m_logging;
    // Booleans are inverted instead of set, so they differ from the default whichever way the
    // default goes.
    logging.m_logToEventLog = !logging.m_logToEventLog;
    logging.m_eventLogLevel = 9;
    // Flipping one flag makes the list differ from its default in a way that the level alone does
    // not express.
    logging.m_eventLogEventList.m_flags[7] = !logging.m_eventLogEventList.m_flags[7];
    logging.m_logToFile = !logging.m_logToFile;
    logging.m_logFileLevel = 4;
    logging.m_logFileEventList.SetToLogLevel(4);
    // The accented letter checks that a character outside ASCII survives the round trip.
    logging.m_logFileDir = u"D:\\logs\u00e9";
    logging.m_logFileRolloverBySize = !logging.m_logFileRolloverBySize;
    logging.m_logFileRolloverMb = 77;
    logging.m_logFileRolloverByTime = !logging.m_logFileRolloverByTime;
    logging.m_logFileRolloverBaseHr = 5;
    logging.m_logFileRolloverRepeatHr = 12;
    logging.m_logFileUnicode = !logging.m_logFileUnicode;
    logging.m_logFileCodePage = 1252;
    logging.m_logFileWrapColumn = 132;
    tree.m_server.m_gorvat.m_maxBufWidth = 200;
    tree.m_server.m_gorvat.m_maxBufHeight = 100;
    tree.m_server.m_gorvat.m_refreshDelay = 33;
    tree.m_server.m_ext.m_sftpPlugins = u"plugin.dll";
    // The four sets are handled through their common base. Flags 1, 3, 5 and so on are switched on
    // and the even ones off, so a flag read one place too early or too late changes the pattern.
    for (AlgorithmSet* set : {static_cast<AlgorithmSet*>(&tree.m_algs.m_kex), static_cast<AlgorithmSet*>(&tree.m_algs.m_encr),
                              static_cast<AlgorithmSet*>(&tree.m_algs.m_mac), static_cast<AlgorithmSet*>(&tree.m_algs.m_cmpr)}) {
        for (size_t i = 0; i < set->FlagCount(); ++i)
            set->Flag(i) = i % 2 == 1;
        // Called once the flags of a set are final, since they were changed through references
        // behind the set's back.
        set->OnMembersChanged();
    }
    SessionSection& session = tree.m_session;
    session.m_bannerFile = u"banner.txt";
    session.m_loginTimeout = 61;
    session.m_maxLoginAttempts = 7;
    session.m_loginAttemptDelay = 3;
    session.m_ipBlockWindowSecs = 301;
    session.m_ipBlockThreshold = 11;
    session.m_ipBlockLockoutSecs = 3601;
    session.m_pwCacheAutoSave = 2;
    session.m_clearPwFromCacheOnFailure = !session.m_clearPwFromCacheOnFailure;
    session.m_kerberos5Auth = 3;
    session.m_ntlmAuth = 1;
    session.m_startReexchange = !session.m_startReexchange;
    session.m_keepAliveTimeout = 121;
    session.m_sessionTimeout = 3599;
    session.m_tolerateFirstWindowFault = !session.m_tolerateFirstWindowFault;
    session.m_maxSubsequentFaultBytes = 4097;
    DomainOrderEntry* domain = tree.m_domainOrder.CreateNew();
    domain->m_priority = 7;
    domain->m_domain = u"CORP";
    // A refused entry ends Fill here and leaves the rest of the tree at its defaults, with the
    // test already marked as failed.
    ASSERT_EQ(tree.m_domainOrder.CommitNew(), 0u);
    ProxyProfile* profile = tree.m_proxyProfiles.CreateNew();
    profile->m_profileName = DuDarString("Socks");
    profile->m_proxyType = 2;
    profile->m_proxyHost = DuDarString("proxy.example.com");
    ASSERT_EQ(tree.m_proxyProfiles.CommitNew(), 0u);
    IpAcceptRule* host = tree.m_access.m_hosts.m_ipRules.CreateNew();
    host->m_ipRule.m_ip = 0xC0A80000;
    host->m_ipRule.m_sigBits = 16;
    ASSERT_EQ(tree.m_access.m_hosts.m_ipRules.CommitNew(), 0u);
}

TEST_F(PellmarSettingsTest, ASavedFileOfTheDefaultsStartsWithTheHeader)
{
    PellmarSettings settings(false);
    EXPECT_EQ(settings.Status(), Success);
    ASSERT_TRUE(settings.Save(Path()));
    // The length 16 is given explicitly because the text begins with zero bytes; without it the
    // string would end at the first one. Four length bytes (0x0C is 12) and the 12 characters of
    // "Pellmar 4.03" make 16.
    EXPECT_EQ(Get(Path()).substr(0, 16), std::string("\x00\x00\x00\x0cPellmar 4.03", 16));
}

// Comparing two saved files covers every field that is written without naming each one: a value
// lost or altered on loading shows up as a difference in the second file.
TEST_F(PellmarSettingsTest, SaveLoadSaveIsByteIdenticalOnAFilledTree)
{
    PellmarSettings filled(false);
    SettingsRoot tree;
    Fill(tree);
    ASSERT_TRUE(filled.SetSettings(tree));
    ASSERT_TRUE(filled.Save(Path("first.bin")));

    PellmarSettings loaded(false);
    ASSERT_TRUE(loaded.Load(Path("first.bin"))) << std::string(loaded.Status().begin(), loaded.Status().end());
    ASSERT_TRUE(loaded.Save(Path("second.bin")));
    EXPECT_EQ(Get(Path("first.bin")), Get(Path("second.bin")));

    PellmarSettings defaults(false);
    // Guards the comparison above: it would also hold if both files carried nothing but defaults.
    EXPECT_NE(Encoded(defaults), Get(Path("first.bin")));
    // Derived texts are checked on their own, because equal file bytes do not prove that loading
    // rebuilt them.
    EXPECT_EQ(loaded.Settings().m_algs.m_encr.m_encrNames, tree.m_algs.m_encr.m_encrNames);
    EXPECT_EQ(loaded.Settings().m_server.m_bindings.ElementAt(0)->m_interfaceText, "10.0.0.1");
}

TEST_F(PellmarSettingsTest, AHandWrittenFileDecodesToItsValues)
{
    PellmarSettings settings(false);
    ASSERT_TRUE(Decode(settings, HandWrittenFile())) << std::string(settings.Status().begin(), settings.Status().end());
    const SettingsRoot& tree = settings.Settings();
    const ServerSection& server = tree.m_server;
    ASSERT_EQ(server.m_bindings.EntryCount(), 1u);
    EXPECT_EQ(server.m_bindings.ElementAt(0)->m_interface, 0x0A000001u);
    EXPECT_EQ(server.m_bindings.ElementAt(0)->m_interfaceText, "10.0.0.1");
    EXPECT_EQ(server.m_bindings.ElementAt(0)->m_port, 2222u);
    EXPECT_EQ(server.m_acceptDelayMs, 500u);
    EXPECT_TRUE(server.m_omitVersion);

    const LoggingSection& logging = server.m_logging;
    EXPECT_TRUE(logging.m_logToEventLog);
    EXPECT_EQ(logging.m_eventLogLevel, 9);
    // The file's flag string has only 3 bytes (1, 0, 1) for a longer list, so the expected value
    // is a level 2 list with its first three entries replaced. The level 9 read just before does
    // not reset the flags.
    EventList level2;
    level2.SetToLogLevel(2);
    EventList::Flags expected = level2.m_flags;
    expected[0] = 1;
    expected[1] = 0;
    expected[2] = 1;
    EXPECT_EQ(logging.m_eventLogEventList.m_flags, expected);  // flags past the string keep level 2's
    EXPECT_FALSE(logging.m_logToFile);
    EXPECT_EQ(logging.m_logFileLevel, 1);
    EventList::Flags allOn;
    allOn.fill(1);
    EXPECT_EQ(logging.m_logFileEventList.m_flags, allOn);  // the two bytes past 254 are skipped
    EXPECT_EQ(logging.m_logFileDir, u"L:");
    EXPECT_TRUE(logging.m_logFileRolloverBySize);
    EXPECT_EQ(logging.m_logFileRolloverMb, 10u);
    EXPECT_FALSE(logging.m_logFileRolloverByTime);
    EXPECT_EQ(logging.m_logFileRolloverBaseHr, 3);
    EXPECT_EQ(logging.m_logFileRolloverRepeatHr, 6);
    EXPECT_TRUE(logging.m_logFileUnicode);
    EXPECT_EQ(logging.m_logFileCodePage, 65001u);
    EXPECT_EQ(logging.m_logFileWrapColumn, 80u);
    EXPECT_EQ(server.m_gorvat.m_maxBufWidth, 80u);
    EXPECT_EQ(server.m_gorvat.m_maxBufHeight, 25u);
    EXPECT_EQ(server.m_gorvat.m_refreshDelay, 1000u);
    EXPECT_EQ(server.m_ext.m_sftpPlugins, u"P");

    const AlgsSection& algs = tree.m_algs;
    // The file has 21 algorithm bytes, 5 for key exchange, 9 for encryption, 5 for mac and 2 for
    // compression, with no counts between them. A wrong number of flags in one set would therefore
    // shift all that follows.
    const bool kex[] = {true, false, true, false, true};
    for (size_t i = 0; i < std::size(kex); ++i)
        EXPECT_EQ(algs.m_kex.Flag(i), kex[i]) << i;
    for (size_t i = 0; i < algs.m_encr.FlagCount(); ++i)
        EXPECT_EQ(algs.m_encr.Flag(i), i % 2 == 0) << i;
    // The mac bytes start with 00 where the two sets before start with 01, so here the odd flags
    // are on.
    for (size_t i = 0; i < algs.m_mac.FlagCount(); ++i)
        EXPECT_EQ(algs.m_mac.Flag(i), i % 2 == 1) << i;
    EXPECT_TRUE(algs.m_cmpr.Flag(0));
    EXPECT_FALSE(algs.m_cmpr.Flag(1));

    const SessionSection& session = tree.m_session;
    EXPECT_EQ(session.m_bannerFile, u"B");
    EXPECT_EQ(session.m_loginTimeout, 60u);
    EXPECT_EQ(session.m_maxLoginAttempts, 5u);
    EXPECT_EQ(session.m_loginAttemptDelay, 2u);
    EXPECT_EQ(session.m_ipBlockWindowSecs, 300u);
    EXPECT_EQ(session.m_ipBlockThreshold, 10u);
    EXPECT_EQ(session.m_ipBlockLockoutSecs, 3600u);
    EXPECT_EQ(session.m_pwCacheAutoSave, 2);
    EXPECT_TRUE(session.m_clearPwFromCacheOnFailure);
    EXPECT_EQ(session.m_kerberos5Auth, 3);
    EXPECT_EQ(session.m_ntlmAuth, 2);
    EXPECT_TRUE(session.m_startReexchange);
    EXPECT_EQ(session.m_keepAliveTimeout, 120u);
    EXPECT_EQ(session.m_sessionTimeout, 3600u);
    EXPECT_TRUE(session.m_tolerateFirstWindowFault);
    EXPECT_EQ(session.m_maxSubsequentFaultBytes, 4096u);

    ASSERT_EQ(tree.m_domainOrder.EntryCount(), 2u);
    // The list is ordered by priority, not by position in the file: CORP at 5 comes first in the
    // bytes, yet the empty domain at 1 ends up at index 0.
    EXPECT_EQ(tree.m_domainOrder.ElementAt(0)->m_priority, 1u);
    EXPECT_EQ(tree.m_domainOrder.ElementAt(0)->m_domain, u"");
    EXPECT_EQ(tree.m_domainOrder.ElementAt(1)->m_domain, u"CORP");
    ASSERT_EQ(tree.m_proxyProfiles.EntryCount(), 1u);
    const ProxyProfile& profile = *tree.m_proxyProfiles.ElementAt(0);
    EXPECT_STREQ(profile.m_profileName.c_str(), "Px");
    EXPECT_EQ(profile.m_proxyType, 1);
    EXPECT_STREQ(profile.m_proxyHost.c_str(), "h");
    EXPECT_EQ(profile.m_proxyPort, 1080u);
    EXPECT_TRUE(profile.m_resolveLocally);
    EXPECT_STREQ(profile.m_proxyUsername.c_str(), "u");
    EXPECT_EQ(tree.m_access.m_winGroups.EntryCount(), 0u);
    const AcceptRules& hosts = tree.m_access.m_hosts;
    ASSERT_EQ(hosts.m_ipRules.EntryCount(), 1u);
    EXPECT_EQ(hosts.m_ipRules.ElementAt(0)->m_ipRule.m_ip, 0xC0A80000u);
    EXPECT_EQ(hosts.m_ipRules.ElementAt(0)->m_ipRule.m_sigBits, 16);
    EXPECT_TRUE(hosts.m_ipRules.ElementAt(0)->m_instr.m_allowConnect);
    EXPECT_EQ(hosts.m_dnsNameRules.EntryCount(), 0u);
}

TEST_F(PellmarSettingsTest, BindingsThatClashDecodeIntoOne)
{
    // The replaced part starts at 16, behind the 4 length bytes and 12 characters of the header,
    // and spans 12 bytes: the count, one address and one port.
    std::string file = HandWrittenFile();
    // Same port on 0.0.0.0 and 10.0.0.1, then the same binding again: one stays.
    file.replace(16, 12, HexToBytes("00000003 00000000 000008AE 0A000001 000008AE 00000000 000008AE"));
    PellmarSettings settings(false);
    // Clashing entries do not make the file invalid; decoding drops them and still succeeds.
    ASSERT_TRUE(Decode(settings, file)) << std::string(settings.Status().begin(), settings.Status().end());
    ASSERT_EQ(settings.Settings().m_server.m_bindings.EntryCount(), 1u);
    EXPECT_EQ(settings.Settings().m_server.m_bindings.ElementAt(0)->m_interface, 0u);
}

TEST_F(PellmarSettingsTest, AFileCutShortOrPaddedFailsAndLeavesTheTreeUnchanged)
{
    PellmarSettings settings(false);
    SettingsRoot tree;
    Fill(tree);
    ASSERT_TRUE(settings.SetSettings(tree));
    // The encoded bytes stand in for the tree, so one comparison at the end covers all its fields.
    const std::string before = Encoded(settings);
    const std::string file = HandWrittenFile();

    // One container takes every cut in turn, from the empty input to the file without its last
    // byte, so a partial result of any attempt would still be visible at the end.
    for (size_t length = 0; length < file.size(); ++length) {
        ASSERT_FALSE(Decode(settings, file.substr(0, length))) << length;
        EXPECT_EQ(settings.Status(), u"unexpected end of packet") << length;
    }
    // A single byte after a complete file is enough for a refusal, and it has a status text of its
    // own, unlike input that ends early.
    EXPECT_FALSE(Decode(settings, file + '\0'));
    EXPECT_EQ(settings.Status(), u"input configuration data is partially corrupted");
    // Encoding still works here: a failed Decode keeps the previous tree usable, whereas a failed
    // SetSettings leaves it undefined.
    EXPECT_EQ(Encoded(settings), before);
}

TEST_F(PellmarSettingsTest, HeaderRefusalsReachTheStatus)
{
    std::string newer = HandWrittenFile();
    // Both replacement versions have four characters, so the header length of 12 stays right and
    // only the version is at issue. As text "10.0" would sort before "4.03", although its number
    // is higher.
    newer.replace(12, 4, "10.0");
    std::string next = HandWrittenFile();
    next.replace(12, 4, "4.04");
    PellmarSettings settings(false);
    EXPECT_FALSE(Decode(settings, newer));
    EXPECT_EQ(settings.Status(), u"unsupported configuration version");
    EXPECT_FALSE(Decode(settings, next));
    EXPECT_EQ(settings.Status(), u"unsupported configuration version");
}

TEST_F(PellmarSettingsTest, AFailureStaysInTheStatusAfterALaterSuccess)
{
    PellmarSettings settings(false);
    EXPECT_FALSE(settings.Load(Path("absent.bin")));
    const std::u16string failure = settings.Status();
    // Only the start is compared, since the rest is the system's own error text.
    EXPECT_EQ(failure.rfind(u"Error loading settings from file. CreateFile() failed with the following error: ", 0), 0u);
    Put(Path(), HandWrittenFile());
    EXPECT_TRUE(settings.Load(Path()));
    // A successful call does not clear an earlier failure, so callers have to judge a call by its
    // return value and not by Status.
    EXPECT_EQ(settings.Status(), failure);
}

TEST_F(PellmarSettingsTest, TheThrowingModeCarriesTheStatus)
{
    PellmarSettings settings(true);
    try {
        settings.Load(Path("absent.bin"));
        // FAIL returns from the test and throws nothing, so it cannot end up in the handler below.
        FAIL() << "no exception";
    } catch (const PellmarCfgException& e) {
        EXPECT_EQ(e.Message(), settings.Status());
    }
    // Thirty bytes are the 16 of the header, the 12 of the bindings and 2 of the 4 that hold the
    // accept delay, so the input ends inside a number.
    Put(Path(), HandWrittenFile().substr(0, 30));
    EXPECT_THROW(settings.Load(Path()), PellmarCfgException);
    // A new failure replaces the text of the one before.
    EXPECT_EQ(settings.Status(), u"unexpected end of packet");
    EXPECT_THROW(settings.Save(Path("absent/settings.bin")), PellmarCfgException);
    EXPECT_EQ(settings.Status().rfind(u"Error saving settings to file. CreateFile() failed", 0), 0u);
}

// A take-over whose copy fails part-way leaves the container's tree undefined: it is neither
// encoded nor saved over the file, nor handed to a working tree.
TEST_F(PellmarSettingsTest, APartWayTakeOverLeavesTheSettingsUndefined)
{
    PellmarSettings settings(false);
    ASSERT_TRUE(settings.Save(Path()));
    const std::string saved = Get(Path());
    SettingsRoot working;
    // A default tree already has a Windows group at index 0, which is what this line relies on.
    working.m_access.m_winGroups.ElementAt(0)->m_keys.m_allocFailure = 40;  // its keys cannot be copied
    EXPECT_FALSE(settings.SetSettings(working));
    EXPECT_EQ(settings.Status(), u"out of memory while taking over the settings");

    std::string bytes;
    CryptoPP::StringSink sink(bytes);
    EXPECT_FALSE(settings.Encode(sink));
    EXPECT_EQ(settings.Status(), u"cannot encode undefined settings data");
    // The refusal comes before the first byte is written, so the sink does not receive part of a
    // file.
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(settings.Save(Path()));
    // Save refuses before it touches the target, which still holds the bytes saved at the start.
    EXPECT_EQ(Get(Path()), saved);
    SettingsRoot copy;
    EXPECT_FALSE(settings.GetSettings(copy));

    PellmarSettings throwing(true);
    // The undefined state belongs to one container: a fresh one hands out its defaults, and the
    // copy that failed above can be used again as the target.
    ASSERT_TRUE(throwing.GetSettings(copy));
    EXPECT_THROW(throwing.SetSettings(working), PellmarCfgException);
    EXPECT_THROW(throwing.Save(Path()), PellmarCfgException);
    // The text is that of the refused Save, which has replaced the one from SetSettings.
    EXPECT_EQ(throwing.Status(), u"cannot encode undefined settings data");
}

TEST_F(PellmarSettingsTest, AFileOverTheLimitDoesNotLoad)
{
    // ReadSettingsFile stops at SettingsFileLimit bytes without an error, so Decode sees the
    // complete short file followed by zeros and refuses it for the surplus, as with a single
    // padding byte.
    Put(Path(), HandWrittenFile() + std::string(SettingsFileLimit, '\0'));
    PellmarSettings settings(false);
    EXPECT_FALSE(settings.Load(Path()));
    EXPECT_EQ(settings.Status(), u"input configuration data is partially corrupted");
}

} // namespace
