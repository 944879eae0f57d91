// Group and account records of older settings versions. The records are made by a writer of the
// old layouts that lists each part of a record with the versions that hold it, as the version
// tables give them; one table of gate cases decodes them and checks what each gate leaves.
#include "AccessRecordSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using namespace accesstest;

// One part of a record and the versions that hold it: since (empty: all) up to, not including,
// before (empty: none). The fixtures' versions all have the form d.dd, so texts compare as versions.
struct LayoutPart {
    // An empty since needs no test of its own, because every text compares greater than or equal
    // to the empty one. An empty before does, because no text is less than it.
    std::string since;
    std::string before;
    std::string bytes;
};

// Compares character by character, which is right only while the versions have equal length:
// "3.95" sorts before "4.01", but "10.00" would sort before "3.95". Parts follow each other
// without separators, so their order in the list is the record's byte order.
std::string Layout(const std::string& version, const std::vector<LayoutPart>& parts)
{
    std::string bytes;
    for (const LayoutPart& part : parts)
        if (version >= part.since && (part.before.empty() || version < part.before))
            bytes += part.bytes;
    return bytes;
}

std::string Boolean(bool value) { return Byte(value ? 1 : 0); }

// Two length-prefixed blobs: 8 bytes with two zero counts for the connect rules, then 4 bytes with
// one zero count for the listen rules. They are empty on purpose: the 3.25 case expects one entry
// in each list when no blob is present, so zero entries show that the blobs were read.
const std::string NoRuleBlobs = HexToBytes("00000008 00000000 00000000  00000004 00000000");
const std::string NoForwardingBlobs = HexToBytes("00000004 00000000  00000004 00000000");

// The logon command record; accountForm adds useDefault (false in these files).
std::string OldLogonCommand(const std::string& version, const std::u16string& command, bool accountForm)
{
    // The values are picked to differ from what a decoder leaves when a part is absent. Work
    // directory "W" and the second true are written from 3.95, and the 3.94 case expects an empty
    // directory and a false m_noLoadProfile. The wait time 7 is in every version's form, and a
    // group without any command shows 0.
    return Layout(version, {{"3.95", "", accountForm ? Boolean(false) : ""},
                            {"", "", Wide(command)},
                            {"3.95", "", Wide(u"W")},
                            {"", "", Boolean(true)},
                            {"3.95", "", Boolean(true)},
                            {"", "", U32(7) + Boolean(true)}});
}

// The values of one group record. A case changes a few of them, and OldGroupRecord writes those
// the version and the kind of group have. A field the version lacks is ignored, so its value must
// not turn up in the decoded group.
struct OldGroup {
    bool isVirtual = false;
    // Written for Windows groups from 3.95. The 3.94 case expects 100 instead, so 300 can only
    // have come from the record.
    DWORD priority = 300;
    BYTE groupType = GroupDomain;
    std::u16string winDomain = u"CORP";
    std::u16string group = u"Staff";
    std::u16string runAsDomain = u"D";  // virtual groups
    std::u16string runAsAccount = u"A";
    std::u16string logonCommand = u"on.cmd";
};

// Writes the identity, which depends on the kind of group, and then the settings that both kinds
// share. A Windows group has no identity at all before 3.27. At 3.24 its record shrinks to the
// three ungated settings parts: admin and home directory, shell and start directory, and the SFTP
// group.
std::string OldGroupRecord(const std::string& version, const OldGroup& g)
{
    std::vector<LayoutPart> identity;
    if (g.isVirtual)
        identity = {{"", "", Wide(g.group)}, {"4.01", "", Wide(g.runAsDomain) + Wide(g.runAsAccount)}};
    else
        identity = {{"3.95", "", U32(g.priority) + Byte(g.groupType) + Wide(g.winDomain) + Wide(g.group)},
                    {"3.27", "3.95", Wide(g.group)}};
    const std::string command = OldLogonCommand(version, g.logonCommand, false);
    return Layout(version, identity) +
           Layout(version, {{"3.27", "", Boolean(false)},                                    // loginAllowed
                            {"4.03", "", Byte(LogonNetwork)},                                // logonType
                            {"3.95", "", Byte(AuthRequired) + Byte(AuthDisabled) + U32(0)},  // auth, no keys
                            {"", "", Boolean(false) + Boolean(true)},                        // admin, home dir
                            {"3.95", "", Boolean(true) + U32(0)},                            // remembered, no shares
                            {"3.25", "", command + command + Boolean(true)},                 // commands, breakaway
                            {"", "", Boolean(false) + Wide(u"sh") + Wide(u"I") + Boolean(false)},
                            {"3.95", "", Wide(u"p") + Boolean(false)},                       // prefix, SCP
                            {"", "", Boolean(false) + Wide(u"R") + Boolean(false) + Boolean(false)},
                            {"3.26", "", NoRuleBlobs},
                            {"3.27", "", NoForwardingBlobs}});
}

// The values of one account record, of either kind. Fields for older versions stand beside the
// newer ones they correspond to, so a case sets the one its version writes; the other has no
// effect.
struct OldAccount {
    bool isVirtual = false;
    std::u16string virtAccount = u"va";
    bool useDefaultWinAccount = true;
    std::u16string winDomain = u"CORP";
    std::u16string winAccount = u"joe";
    // Kept apart from winDomain and winAccount rather than joined from them, so that a case can
    // give texts with another separator, several separators or a NUL.
    std::u16string oldName = u"CORP\\joe";  // before 3.95: account and domain in one text
    // Written for Windows accounts from 3.95. The 3.94 case expects GroupEveryone, so GroupLocal
    // would show that a byte was read that is not there.
    BYTE groupType = GroupLocal;
    std::u16string group = u"Staff";
    bool oldLoginAllowed = true;            // before 3.28
    BYTE oldAuthDisposition = 1;            // before 3.95: both dispositions
    std::vector<std::string> oldKeyBlobs;   // before 3.95: raw key blobs
    std::u16string logonCommand = u"on.cmd";
    std::u16string terminalShell = u"sh";
    std::u16string initDir = u"I";
    std::u16string sftpRootDir = u"R";
};

// Writes the identity parts, then the shared settings, both through Layout with the same version.
// From 3.95 the shell, start directory, exec prefix and SFTP root each have a use-default boolean
// before them. Earlier records lack it, and the text itself marks the default.
std::string OldAccountRecord(const std::string& version, const OldAccount& a)
{
    // A count, then each blob with its own length. These bytes are written only before 3.95, right
    // after the disposition byte; later records get a zero key count whatever oldKeyBlobs holds.
    std::string oldKeys = U32(static_cast<DWORD>(a.oldKeyBlobs.size()));
    for (const std::string& blob : a.oldKeyBlobs)
        oldKeys += String(blob);
    const std::string command = OldLogonCommand(version, a.logonCommand, true);
    std::vector<LayoutPart> identity;
    if (a.isVirtual)
        identity = {{"", "", Wide(a.virtAccount) + String(std::string(36, '\x11'))},
                    {"4.01", "", Boolean(a.useDefaultWinAccount)}};
    // The order of the pushes is the order in the record. A Windows account at 4.03 has domain,
    // account, specifyGroup, group type, group; at 3.94 it has the joined name and then the old
    // group text. A virtual account puts its own name and password ahead of these.
    identity.push_back({"3.95", "", Wide(a.winDomain) + Wide(a.winAccount)});
    identity.push_back({"", "3.95", Wide(a.oldName)});
    if (!a.isVirtual) {
        identity.push_back({"3.95", "", Boolean(true) + Byte(a.groupType)});  // specifyGroup, groupType
        // Stands between the name and the login byte. A decoder has to read past it to find the
        // login byte, though its text ends up in no field.
        identity.push_back({"3.28", "3.95", Wide(u"dropped")});
    }
    identity.push_back({"3.95", "", Wide(a.group)});
    return Layout(version, identity) +
           Layout(version, {{"3.28", "", Byte(No)},                                    // loginAllowed
                            {"", "3.28", Boolean(a.oldLoginAllowed)},
                            {"4.03", "", Byte(LogonNetwork)},                          // logonType
                            {"3.95", "", Byte(AuthDisabled) + Byte(AuthAllowed) + U32(0)},
                            {"", "3.95", Byte(a.oldAuthDisposition) + oldKeys},
                            {"", "", Byte(Yes) + Byte(No)},                            // admin, home dir
                            {"3.95", "", Byte(Yes) + U32(0)},                          // remembered, no shares
                            {"3.25", "", command + command + Byte(Yes)},               // commands, breakaway
                            {"", "", Byte(No)},                                        // terminal shell
                            {"3.95", "", Boolean(false)},
                            {"", "", Wide(a.terminalShell)},
                            {"3.95", "", Boolean(false)},
                            {"", "", Wide(a.initDir) + Byte(Yes)},                     // initDir, exec
                            {"3.95", "", Boolean(false) + Wide(u"p") + Byte(No)},      // prefix, SCP
                            {"", "", Byte(Yes)},                                       // SFTP
                            {"3.95", "", Boolean(false)},
                            {"", "", Wide(a.sftpRootDir) + Byte(No) + Byte(Yes)},      // root, C2S, S2C
                            {"3.26", "", NoRuleBlobs},
                            {"3.27", "", NoForwardingBlobs}});
}

// One row of the test. Either group and checkGroup are set or account and checkAccount are; the
// other pair is left as empty functions.
struct GateCase {
    // Becomes the test's name suffix, so it must be unique in the table and made of letters and
    // digits, as GoogleTest requires.
    const char* name;
    // Used both to write the record and to decode it, so the two sides apply their gates for the
    // same version.
    const char* version;
    std::function<void(OldGroup&)> group;      // set for group cases
    std::function<void(OldAccount&)> account;  // set for account cases
    std::function<void(const Group&)> checkGroup;
    std::function<void(const Account&)> checkAccount;
};

// GoogleTest finds this through the namespace of GateCase. Without it a failing case would be
// printed as raw bytes.
void PrintTo(const GateCase& c, std::ostream* os) { *os << c.name; }

class OldRecordLayout : public testing::TestWithParam<GateCase> {};

TEST_P(OldRecordLayout, DecodesWithTheGatesOfItsVersion)
{
    const GateCase& c = GetParam();
    // A set group function selects the group branch. Calling the check of the other branch would
    // throw std::bad_function_call, as it is empty.
    if (c.group) {
        OldGroup fields;
        c.group(fields);
        // A new object for each case, so a field that the record lacks shows what construction and
        // decoding leave there, not a value from an earlier case.
        std::unique_ptr<Group> group(fields.isVirtual ? new VirtGroup : new Group);
        DecodeGroupBytes(OldGroupRecord(c.version, fields), *group, c.version);
        c.checkGroup(*group);
    } else {
        OldAccount fields;
        c.account(fields);
        std::unique_ptr<Account> account(fields.isVirtual ? new VirtAccount : new Account);
        DecodeAccountBytes(OldAccountRecord(c.version, fields), *account, c.version);
        c.checkAccount(*account);
    }
}

// Changes nothing, yet it must be a real function: the test chooses its branch by whether the
// group function is set.
auto Windows = [](OldGroup&) {};
auto Virtual = [](OldGroup& g) { g.isVirtual = true; };
auto WindowsAccount = [](OldAccount&) {};
// Keeps only the pointer, which is fine for the literals passed here because they live as long as
// the program. The assignment stops at the first NUL, so the case with a NUL inside its name
// builds its text with an explicit length instead.
auto OldName(const char16_t* name)
{
    return [name](OldAccount& a) { a.oldName = name; };
}

// clang-format off
const GateCase GateCases[] = {
    {"Group403", "4.03", Windows, {}, [](const Group& g) {
        EXPECT_EQ(g.m_priority, 300u); EXPECT_EQ(g.m_groupType, GroupDomain); EXPECT_EQ(g.m_winDomain, u"CORP");
        EXPECT_EQ(g.m_logonType, LogonNetwork); EXPECT_EQ(g.m_onLogonCmd.m_workDir, u"W"); }, {}},
    {"Group402KeepsTheLogonType", "4.02", Windows, {}, [](const Group& g) {
        // The logon type byte starts at 4.03, so the fixture's LogonNetwork is not in this record.
        // The priority and authentication after it still decode, which shows that no byte was
        // taken for it.
        EXPECT_EQ(g.m_logonType, LogonInteractive); EXPECT_EQ(g.m_priority, 300u); EXPECT_EQ(g.m_passwordAuth, AuthRequired); }, {}},
    // From 3.27 the name alone, of a local group; its priority is the list's.
    {"Group394NameAlone", "3.94", Windows, {}, [](const Group& g) {
        EXPECT_EQ(g.m_groupType, GroupLocal); EXPECT_EQ(g.m_group, u"Staff"); EXPECT_EQ(g.m_winDomain, u"");
        // The fixture holds 300, AuthRequired and true for these three, but they are written only
        // from 3.95.
        EXPECT_EQ(g.m_priority, 100u); EXPECT_EQ(g.m_passwordAuth, AuthAllowed); EXPECT_FALSE(g.m_mapRememberedShares);
        EXPECT_EQ(g.m_execReqPrefix, u"cmd.exe /c "); EXPECT_TRUE(g.m_permitScp);
        EXPECT_EQ(g.m_onLogonCmd.m_command, u"on.cmd"); EXPECT_EQ(g.m_onLogonCmd.m_workDir, u"");
        EXPECT_FALSE(g.m_onLogonCmd.m_noLoadProfile); EXPECT_EQ(g.m_onLogonCmd.m_maxWaitTime, 7u);
        EXPECT_FALSE(g.m_loginAllowed); EXPECT_EQ(g.m_srvSideFwding.m_c2s.EntryCount(), 0u); }, {}},
    {"Group327", "3.27", Windows, {}, [](const Group& g) {
        EXPECT_EQ(g.m_groupType, GroupLocal); EXPECT_FALSE(g.m_loginAllowed); }, {}},
    // Before 3.27 the one group has no name: the everyone group.
    {"Group326Unnamed", "3.26", Windows, {}, [](const Group& g) {
        // From 3.27 the fixture writes false for the login permission, so true here means that the
        // field was absent and was not read.
        EXPECT_EQ(g.m_groupType, GroupEveryone); EXPECT_EQ(g.m_group, u""); EXPECT_TRUE(g.m_loginAllowed);
        EXPECT_EQ(g.m_connectRules.m_ipRules.EntryCount(), 0u); EXPECT_EQ(g.m_listenRules.EntryCount(), 0u); }, {}},
    {"Group325KeepsDefaultRules", "3.25", Windows, {}, [](const Group& g) {
        // One version below the gate of the rule blobs. Each list keeps one entry, against none in
        // the 3.26 case, where empty blobs are read.
        EXPECT_EQ(g.m_connectRules.m_ipRules.EntryCount(), 1u); EXPECT_EQ(g.m_listenRules.EntryCount(), 1u);
        EXPECT_EQ(g.m_onLogoffCmd.m_command, u"on.cmd"); EXPECT_TRUE(g.m_allowSessionJobBreakaway); }, {}},
    {"Group324KeepsDefaultCommands", "3.24", Windows, {}, [](const Group& g) {
        EXPECT_EQ(g.m_onLogonCmd.m_command, u""); EXPECT_EQ(g.m_onLogonCmd.m_maxWaitTime, 0u);
        // Shell and root come after the place of the missing commands, so they decode correctly
        // only if nothing was read there.
        EXPECT_FALSE(g.m_allowSessionJobBreakaway); EXPECT_EQ(g.m_terminalShell, u"sh"); EXPECT_EQ(g.m_sftpRootDir, u"R"); }, {}},
    {"VirtualGroup401", "4.01", Virtual, {}, [](const Group& g) {
        EXPECT_EQ(g.m_group, u"Staff"); EXPECT_EQ(g.m_winDomain, u"D"); EXPECT_EQ(g.m_winAccount, u"A");
        // The record has no logon type before 4.03, so this is the value a virtual group has
        // without one. A Windows group without the byte gives LogonInteractive.
        EXPECT_EQ(g.m_logonType, LogonNetwork); }, {}},
    {"VirtualGroup400HasNoAccount", "4.00", Virtual, {}, [](const Group& g) {
        EXPECT_EQ(g.m_winDomain, u""); EXPECT_EQ(g.m_winAccount, u"<no account>"); }, {}},

    {"Account403", "4.03", {}, WindowsAccount, {}, [](const Account& a) {
        EXPECT_EQ(a.m_winDomain, u"CORP"); EXPECT_EQ(a.m_winAccount, u"joe"); EXPECT_TRUE(a.m_specifyGroup);
        EXPECT_EQ(a.m_group, u"Staff"); EXPECT_EQ(a.m_loginAllowed, No); EXPECT_EQ(a.m_logonType, LogonNetwork);
        EXPECT_EQ(a.m_passwordAuth, AuthDisabled); EXPECT_FALSE(a.m_useDefaultTerminalShell);
        EXPECT_FALSE(a.m_onLogonCmd.m_useDefault); EXPECT_EQ(a.m_mapRememberedShares, Yes); }},
    {"Account402KeepsTheLogonType", "4.02", {}, WindowsAccount, {}, [](const Account& a) {
        EXPECT_EQ(a.m_logonType, LogonDefault); EXPECT_EQ(a.m_loginAllowed, No); }},
    // Before 3.95: one text for account and domain, the group text dropped, one disposition byte.
    {"Account394DomainBackslashUser", "3.94", {}, WindowsAccount, {}, [](const Account& a) {
        EXPECT_EQ(a.m_winDomain, u"CORP"); EXPECT_EQ(a.m_winAccount, u"joe"); EXPECT_FALSE(a.m_specifyGroup);
        EXPECT_EQ(a.m_group, u""); EXPECT_EQ(a.m_groupType, GroupEveryone); EXPECT_EQ(a.m_loginAllowed, No);
        // The single byte 1 sets both dispositions. From 3.95 the fixture writes AuthDisabled and
        // AuthAllowed, so neither result can come from the newer form.
        EXPECT_EQ(a.m_passwordAuth, AuthRequired); EXPECT_EQ(a.m_publicKeyAuth, AuthRequired);
        EXPECT_EQ(a.m_mapRememberedShares, UseDefault); EXPECT_EQ(a.m_permitScp, UseDefault);
        EXPECT_EQ(a.m_execReqPrefix, u"cmd.exe /c "); EXPECT_TRUE(a.m_useDefaultExecReqPrefix); }},
    {"Account394UserAtDomain", "3.94", {}, OldName(u"joe@CORP"), {}, [](const Account& a) {
        EXPECT_EQ(a.m_winAccount, u"joe"); EXPECT_EQ(a.m_winDomain, u"CORP"); }},
    {"Account394NameCutAtNul", "3.94", {}, [](OldAccount& a) { a.oldName = std::u16string(u"joe@CORP\0junk", 13); }, {}, [](const Account& a) {
        // The text has 13 units: 8 for the name, the NUL and 4 more. The domain must end at the
        // NUL, without "junk".
        EXPECT_EQ(a.m_winAccount, u"joe"); EXPECT_EQ(a.m_winDomain, u"CORP"); }},
    {"Account394TwoBackslashesStayWhole", "3.94", {}, OldName(u"a\\b\\c"), {}, [](const Account& a) {
        // With two backslashes the text is not split at either of them, and the domain stays
        // empty.
        EXPECT_EQ(a.m_winAccount, u"a\\b\\c"); EXPECT_EQ(a.m_winDomain, u""); }},
    {"Account394LeadingAtStaysWhole", "3.94", {}, OldName(u"@CORP"), {}, [](const Account& a) {
        EXPECT_EQ(a.m_winAccount, u"@CORP"); }},
    {"Account394OtherDispositionKeepsDefaults", "3.94", {}, [](OldAccount& a) { a.oldAuthDisposition = 2; }, {}, [](const Account& a) {
        // Only the byte's meaning changes from the other 3.94 cases. Value 2 is accepted without
        // an error and leaves both dispositions at their defaults.
        EXPECT_EQ(a.m_passwordAuth, AuthDefault); EXPECT_EQ(a.m_publicKeyAuth, AuthDefault); }},
    {"Account394RawKeyBlob", "3.94", {}, [](OldAccount& a) { a.oldKeyBlobs = {BlobText(DsaKeyBlob())}; }, {}, [](const Account& a) {
        ASSERT_EQ(a.m_keys.m_keys.size(), 1u); EXPECT_EQ(a.m_keys.m_keys[0].GetKeyBlob(), DsaKeyBlob());
        // An old record holds the bare blob and no comment, so this text is supplied during
        // decoding.
        EXPECT_EQ(a.m_keys.m_keys[0].GetComment(), "Imported from previous Pellmar version settings"); }},
    // Before 3.95 an account's command "*" is the group's.
    {"Account394StarCommandIsTheGroups", "3.94", {}, [](OldAccount& a) { a.logonCommand = u"*"; }, {}, [](const Account& a) {
        // The marker is not kept as the command's text. The logoff command follows suit because
        // the writer puts the same command bytes in twice.
        EXPECT_TRUE(a.m_onLogonCmd.m_useDefault); EXPECT_EQ(a.m_onLogonCmd.m_command, u"");
        EXPECT_TRUE(a.m_onLogoffCmd.m_useDefault); }},
    {"Account394OwnCommand", "3.94", {}, WindowsAccount, {}, [](const Account& a) {
        EXPECT_FALSE(a.m_onLogonCmd.m_useDefault); EXPECT_EQ(a.m_onLogonCmd.m_command, u"on.cmd"); }},
    // Before 3.95 "*" (before 3.25 the empty text) marks the group's shell, directory and root;
    // any other text is the account's own.
    {"Account394StarMarkers", "3.94", {}, [](OldAccount& a) { a.terminalShell = a.initDir = a.sftpRootDir = u"*"; }, {}, [](const Account& a) {
        // The marker is replaced by the default text as well as setting the flag, so no "*" is
        // left to be taken for a shell or a path. The root expected below is two backslash
        // characters.
        EXPECT_TRUE(a.m_useDefaultTerminalShell); EXPECT_EQ(a.m_terminalShell, u"cmd.exe");
        EXPECT_TRUE(a.m_useDefaultInitDir); EXPECT_EQ(a.m_initDir, u"");
        EXPECT_TRUE(a.m_useDefaultSftpRootDir); EXPECT_EQ(a.m_sftpRootDir, u"\\\\"); }},
    {"Account394OwnTexts", "3.94", {}, WindowsAccount, {}, [](const Account& a) {
        EXPECT_FALSE(a.m_useDefaultTerminalShell); EXPECT_EQ(a.m_terminalShell, u"sh");
        EXPECT_FALSE(a.m_useDefaultInitDir); EXPECT_FALSE(a.m_useDefaultSftpRootDir); EXPECT_EQ(a.m_sftpRootDir, u"R"); }},
    {"Account325EmptyShellIsOwn", "3.25", {}, [](OldAccount& a) { a.terminalShell = u""; }, {}, [](const Account& a) {
        // The first version in which the marker is "*", so empty text is an ordinary value. The
        // 3.20 case gives the same empty shell and gets the default.
        EXPECT_FALSE(a.m_useDefaultTerminalShell); EXPECT_EQ(a.m_terminalShell, u""); }},
    {"Account320EmptyMarkers", "3.20", {}, [](OldAccount& a) { a.terminalShell = a.initDir = a.sftpRootDir = u""; }, {}, [](const Account& a) {
        EXPECT_TRUE(a.m_useDefaultTerminalShell); EXPECT_EQ(a.m_terminalShell, u"cmd.exe");
        EXPECT_TRUE(a.m_useDefaultInitDir); EXPECT_TRUE(a.m_useDefaultSftpRootDir); EXPECT_EQ(a.m_sftpRootDir, u"\\\\");
        // Commands and breakaway are written from 3.25 on. Here they come from no bytes at all and
        // have to fall back to the group's.
        EXPECT_TRUE(a.m_onLogonCmd.m_useDefault); EXPECT_EQ(a.m_allowSessionJobBreakaway, UseDefault); }},
    {"Account320StarIsOwn", "3.20", {}, [](OldAccount& a) { a.terminalShell = u"*"; }, {}, [](const Account& a) {
        EXPECT_FALSE(a.m_useDefaultTerminalShell); EXPECT_EQ(a.m_terminalShell, u"*"); }},
    {"Account328GroupTextDropped", "3.28", {}, WindowsAccount, {}, [](const Account& a) {
        // The first version with the old group text and the login byte. If the text were not read
        // past, the login byte would be taken from its length word and the result would not be No.
        EXPECT_EQ(a.m_group, u""); EXPECT_EQ(a.m_loginAllowed, No); EXPECT_EQ(a.m_winAccount, u"joe"); }},
    // Before 3.28 login permission is a boolean.
    {"Account327LoginTrueIsYes", "3.27", {}, WindowsAccount, {}, [](const Account& a) {
        // Yes can only come from the old boolean, since the byte written from 3.28 on is No.
        EXPECT_EQ(a.m_loginAllowed, Yes); EXPECT_EQ(a.m_srvSideFwding.m_c2s.EntryCount(), 0u); }},
    {"Account327LoginFalseIsNo", "3.27", {}, [](OldAccount& a) { a.oldLoginAllowed = false; }, {}, [](const Account& a) {
        EXPECT_EQ(a.m_loginAllowed, No); }},
    {"VirtualAccount401", "4.01", {}, [](OldAccount& a) { a.isVirtual = true; }, {}, [](const Account& a) {
        EXPECT_EQ(a.m_virtAccount, u"va"); EXPECT_TRUE(a.m_useDefaultWinAccount); EXPECT_EQ(a.m_group, u"Staff");
        EXPECT_EQ(a.m_virtPassword.buffer.size(), 36u); }},
    {"VirtualAccount400RunsAsItsOwn", "4.00", {}, [](OldAccount& a) { a.isVirtual = true; }, {}, [](const Account& a) {
        // The fixture's useDefaultWinAccount is true, but its byte starts at 4.01. Without it the
        // account runs as the Windows account in its record.
        EXPECT_FALSE(a.m_useDefaultWinAccount); EXPECT_EQ(a.m_winAccount, u"joe"); }},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Gates, OldRecordLayout, testing::ValuesIn(GateCases),
                         [](const testing::TestParamInfo<GateCase>& info) { return info.param.name; });

// A blob that cannot be read as a key must fail the whole record rather than be skipped.
TEST(OldRecordLayoutKeys, RawBlobThatIsNoKeyFailsTheRecord)
{
    OldAccount fields;
    // Two well-formed strings, a key type name and then "x" in place of key numbers. The writer
    // adds the blob's own length, so the record around it stays intact and only the key itself is
    // wrong.
    fields.oldKeyBlobs = {String("ssh-rsa") + String("x")};
    Account account;
    // Held in a variable because StringStore reads the caller's bytes in place and does not copy
    // them, so they must outlive it.
    const std::string bytes = OldAccountRecord("3.94", fields);
    CryptoPP::StringStore in(bytes);
    try {
        DecodeAccount(in, account, "3.94");
        FAIL() << "no exception";
    } catch (const CryptoPP::InvalidArgument& e) {
        // The text is compared too, so that an InvalidArgument raised for another reason, such as
        // a misread length, does not pass the test. An exception of a different type leaves the
        // body uncaught, which GoogleTest reports as a failure.
        EXPECT_STREQ(e.what(), "invalid client key");
    }
}

} // namespace
