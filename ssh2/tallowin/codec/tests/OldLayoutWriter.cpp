/*
 * Builds the bytes of a settings file, or of one group or account record, in the layout that a
 * given older version used. Values become big-endian words, single bytes and length-prefixed
 * texts, which two kinds of gated table join in file order: rows that call a function on the
 * OldFile, and parts whose bytes are made beforehand. Holds decides for both which entries a
 * version has. A caller makes the records first, puts them into an OldFile and passes that to
 * WriteOldLayout, which copies them in unchanged. Records carry no version of their own, so they
 * must be made for the same version as the file.
 */
#include "OldLayoutWriter.h"

#include "ssh2/tallowin/codec/SettingsHeader.h"

namespace oldlayout {

namespace {

// The file's primitives, written here rather than by the codec.
std::string U32(DWORD value) { return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)}; }
std::string Byte(BYTE value) { return std::string(1, static_cast<char>(value)); }
std::string Boolean(bool value) { return Byte(value ? 1 : 0); }
// The length word counts bytes and excludes itself: "abc" becomes 00 00 00 03 61 62 63.
std::string String(const std::string& bytes) { return U32(static_cast<DWORD>(bytes.size())) + bytes; }

// Each UTF-16 unit is written low byte first, although the length word before it is big-endian,
// and that length counts bytes, not characters: u"sh" becomes 00 00 00 04 73 00 68 00.
std::string Wide(const std::u16string& text)
{
    std::string units;
    for (char16_t unit : text)
        units += {char(unit & 0xFF), char(unit >> 8)};
    return String(units);
}

// The records must already be encoded. They follow the count with no length of their own, so a
// reader finds the end of one only by decoding it.
std::string Counted(const std::vector<std::string>& records)
{
    std::string bytes = U32(static_cast<DWORD>(records.size()));
    for (const std::string& record : records)
        bytes += record;
    return bytes;
}

// A flag string: the given bytes, or the full 254 of a level's own choice (all on).
std::string Flags(const std::string& flags) { return String(flags.empty() ? std::string(254, '\x01') : flags); }

using Writer = std::string (*)(const OldFile& f);

// One row of the layout: written from version `from` (null: always) up to, not including,
// `before` (null: the current one).
struct Row {
    const char* from;
    const char* before;
    // A plain function pointer, so a row's lambda can capture nothing and takes all its values
    // from the OldFile. It is called only once the gate has passed, so a row that needs a first
    // element, such as winGroups.at(0), does not run for versions outside its range.
    Writer write;
};

std::string Alg(const OldFile& f, size_t index) { return Boolean(f.algs[index]); }

// The range is a template argument because a Writer receives nothing but the file. The five rows
// that use this cover indices 0 to 20 without gap or overlap (2 + 3 + 2 + 2 + 12 = 21, the size of
// algs). Version 3.10 passes three of those gates and writes 2 + 2 + 12 = 16 booleans.
template <size_t First, size_t Count>
std::string Algs(const OldFile& f)
{
    std::string bytes;
    for (size_t i = First; i < First + Count; ++i)
        bytes += Alg(f, i);
    return bytes;
}

// The rows of the file in order, from the tables of the older versions.
const Row Layout[] = {
    {nullptr, "3.95", [](const OldFile& f) { return U32(f.bindings[0].first) + U32(f.bindings[0].second); }},
    {"3.95", nullptr,
     [](const OldFile& f) {
         // The same pair as in the older row, now behind a count. The default binding {0, 22} is
         // 00000000 00000016 before 3.95 and 00000001 00000000 00000016 from then on.
         std::vector<std::string> records;
         for (const auto& [address, port] : f.bindings)
             records.push_back(U32(address) + U32(port));
         return Counted(records);
     }},
    {"3.30", nullptr, [](const OldFile& f) { return U32(f.acceptDelayMs) + Boolean(f.omitVersion); }},
    {nullptr, "3.12", [](const OldFile& f) { return Byte(f.oldLogLevel); }},
    {"3.12", nullptr,
     [](const OldFile& f) {
         // The event log's settings come first, then the log file's in the same shape. With
         // default flags each target takes 1 + 1 + 4 + 254 = 260 bytes, where versions before 3.12
         // have a single level byte for both.
         return Boolean(f.logToEventLog) + Byte(f.eventLogLevel) + Flags(f.eventLogFlags) + Boolean(f.logToFile) +
                Byte(f.logFileLevel) + Flags(f.logFileFlags);
     }},
    {"3.12", "3.95", [](const OldFile& f) { return Wide(f.oldLogPath); }},
    {"3.95", nullptr,
     [](const OldFile& f) {
         // Takes the place of the single path of 3.12 to 3.94. The rollover values add a fixed 1 +
         // 4 + 1 + 1 + 1 = 8 bytes after the directory.
         return Wide(f.logFileDir) + Boolean(f.rolloverBySize) + U32(f.rolloverMb) + Boolean(f.rolloverByTime) +
                Byte(f.rolloverBaseHr) + Byte(f.rolloverRepeatHr);
     }},
    {"3.12", nullptr,
     [](const OldFile& f) { return Boolean(f.logFileUnicode) + U32(f.logFileCodePage) + U32(f.logFileWrapColumn); }},
    {nullptr, "3.09", [](const OldFile& f) { return Boolean(f.oldStartReexchange) + U32(0xDEADBEEF); }},
    {nullptr, nullptr,
     [](const OldFile& f) { return U32(f.gorvatWidth) + U32(f.gorvatHeight) + U32(f.gorvatRefreshDelay); }},
    {"3.25", nullptr, [](const OldFile& f) { return Wide(f.sftpPlugins); }},
    {"3.30", nullptr, Algs<0, 2>},    // dhG1Sha1, dhG14Sha1
    {"3.95", nullptr, Algs<2, 3>},    // dhGexSha1 and the two GSS-API methods
    {nullptr, nullptr, Algs<5, 2>},   // aes256-cbc, twofish256-cbc
    {"3.07", nullptr, Algs<7, 2>},    // aes128-cbc, twofish128-cbc
    {nullptr, nullptr, Algs<9, 12>},  // the other ciphers, mac and cmpr
    {nullptr, nullptr,
     [](const OldFile& f) { return Wide(f.bannerFile) + U32(f.loginTimeout) + U32(f.maxLoginAttempts); }},
    {"3.12", nullptr, [](const OldFile& f) { return U32(f.loginAttemptDelay); }},
    {"3.30", nullptr,
     [](const OldFile& f) { return U32(f.ipBlockWindowSecs) + U32(f.ipBlockThreshold) + U32(f.ipBlockLockoutSecs); }},
    {"3.95", nullptr, [](const OldFile& f) { return Byte(f.pwCacheAutoSave); }},
    {"3.31", nullptr, [](const OldFile& f) { return Boolean(f.clearPwFromCacheOnFailure); }},
    {"3.95", nullptr, [](const OldFile& f) { return Byte(f.kerberos5Auth) + Byte(f.ntlmAuth); }},
    {"3.09", nullptr, [](const OldFile& f) { return Boolean(f.startReexchange) + U32(f.keepAliveTimeout); }},
    {"3.12", nullptr, [](const OldFile& f) { return U32(f.sessionTimeout); }},
    {"3.26", nullptr,
     [](const OldFile& f) { return Boolean(f.tolerateFirstWindowFault) + U32(f.maxSubsequentFaultBytes); }},
    {"4.03", nullptr,
     [](const OldFile& f) {
         std::vector<std::string> records;
         for (const auto& [priority, domain] : f.domains)
             records.push_back(U32(priority) + Wide(domain));
         return Counted(records);
     }},
    {"3.26", nullptr, [](const OldFile& f) { return String(f.proxyProfiles); }},
    {nullptr, "3.27", [](const OldFile& f) { return f.winGroups.at(0); }},
    {"3.27", nullptr, [](const OldFile& f) { return Counted(f.winGroups); }},
    {"3.27", "3.95", [](const OldFile& f) { return Wide(f.everyoneName); }},
    {"3.95", nullptr, [](const OldFile& f) { return Counted(f.virtGroups); }},
    {nullptr, nullptr, [](const OldFile& f) { return Counted(f.winAccounts); }},
    {"3.95", nullptr, [](const OldFile& f) { return Counted(f.virtAccounts); }},
    {nullptr, "3.27",
     [](const OldFile& f) {
         // A record here is 4 + 4 + 1 = 9 bytes, with the significant bits as a whole word. The
         // later blob made by IpHostRulesOf holds them in one byte, so the two forms cannot be
         // exchanged.
         std::vector<std::string> records;
         for (const OldHostRule& rule : f.oldHostRules)
             records.push_back(U32(rule.address) + U32(rule.sigBits) + Boolean(rule.allowConnect));
         return Counted(records);
     }},
    {"3.27", nullptr, [](const OldFile& f) { return String(f.hostRules); }},
};

// The range is half open, so two entries that share a boundary never both apply: at 3.95 an entry
// from "3.95" is written and one before "3.95" is not. Null is tested first and so does not reach
// the comparison.
bool Holds(const std::string& version, const char* from, const char* before)
{
    return (from == nullptr || CompareSettingsVersions(version, from) >= 0) &&
           (before == nullptr || CompareSettingsVersions(version, before) < 0);
}

// One part of a record: its bytes, written from version from (null: always) up to, not including,
// before (null: the current one).
struct Part {
    const char* from;
    const char* before;
    // Made before the gate is looked at, unlike a Row's bytes, so the expression for a part runs
    // even for versions that leave it out.
    std::string bytes;
};

// Joins the parts with no count, tag or separator. The order of the list is the order of the
// bytes, and a part in the wrong place shifts everything a reader takes after it.
std::string Parts(const std::string& version, const std::vector<Part>& parts)
{
    std::string bytes;
    for (const Part& part : parts)
        if (Holds(version, part.from, part.before))
            bytes += part.bytes;
    return bytes;
}

// A logon command of no command; account: with its use-default switch.
std::string OldLogonCommand(const std::string& version, bool account)
{
    // In the group form the first part is empty text, which adds no bytes, so one list serves both
    // forms.
    return Parts(version, {{"3.95", nullptr, account ? Boolean(false) : ""},
                           {nullptr, nullptr, Wide(u"")},
                           {"3.95", nullptr, Wide(u"")},
                           {nullptr, nullptr, Boolean(false)},
                           {"3.95", nullptr, Boolean(false)},
                           {nullptr, nullptr, U32(30) + Boolean(false)}});
}

} // namespace

// The bindings need at least one entry for versions before 3.95, and winGroups one for versions
// before 3.27, where at(0) throws std::out_of_range on an empty list.
std::string WriteOldLayout(const OldFile& file)
{
    // The file opens with one length-prefixed text that ends in the version. For "4.03" the text
    // has 12 bytes, so its length word is 0000000C.
    std::string bytes = String("Pellmar " + file.version);
    for (const Row& row : Layout)
        if (Holds(file.version, row.from, row.before))
            bytes += row.write(file);
    return bytes;
}

std::string OldWinGroup(const std::string& version, const std::u16string& name, const OldRules& rules)
{
    // Gated twice: by its own parts here, then by the 3.25 part that writes it two times over. For
    // an older version the text is made and left out.
    const std::string logon = OldLogonCommand(version, false);
    return Parts(version, {
        {"3.95", nullptr, U32(500) + Byte(name.empty() ? 0 : 1) + Wide(u"") + Wide(name)},
        {"3.27", "3.95", Wide(name)},
        {"3.27", nullptr, Boolean(true)},                           // loginAllowed
        {"4.03", nullptr, Byte(1)},                                 // logonType
        {"3.95", nullptr, Byte(2) + Byte(2) + U32(0)},              // authentication, no keys
        {nullptr, nullptr, Boolean(true) + Boolean(false)},         // remote admin, home dir
        {"3.95", nullptr, Boolean(false) + U32(0)},                 // remembered shares, no shares
        {"3.25", nullptr, logon + logon + Boolean(false)},
        {nullptr, nullptr, Boolean(true) + Wide(u"cmd.exe") + Wide(u"C:\\") + Boolean(true)},
        {"3.95", nullptr, Wide(u"") + Boolean(true)},               // exec prefix, SCP
        {nullptr, nullptr, Boolean(true) + Wide(u"\\") + Boolean(true) + Boolean(true)},
        {"3.26", nullptr, String(rules.connectRules) + String(rules.listenRules)},
        {"3.27", nullptr, String(rules.c2s) + String(rules.s2c)},
    });
}

// Before 3.28 only loginAllowed 1 is written as true. Any other value becomes false, so 0 and 2
// give the same byte there and differ only from 3.28 on.
std::string OldWinAccount(const std::string& version, const std::u16string& domain, const std::u16string& account,
                          BYTE loginAllowed, const OldRules& rules)
{
    const std::string logon = OldLogonCommand(version, true);
    // Domain "CORP" and account "joe" give "CORP\joe". With no domain the account stands alone,
    // without a leading backslash.
    const std::u16string oneText = domain.empty() ? account : domain + u"\\" + account;
    return Parts(version, {
        {"3.95", nullptr, Wide(domain) + Wide(account) + Boolean(false) + Byte(0) + Wide(u"")},
        {nullptr, "3.95", Wide(oneText)},
        {"3.28", "3.95", Wide(u"dropped group")},
        {"3.28", nullptr, Byte(loginAllowed)},
        {nullptr, "3.28", Boolean(loginAllowed == 1)},
        {"4.03", nullptr, Byte(0)},                                 // logonType
        {"3.95", nullptr, Byte(0) + Byte(0)},                       // authentication
        {nullptr, "3.95", Byte(0)},                                 // one old authentication byte
        {nullptr, nullptr, U32(0) + Byte(0) + Byte(0)},             // no keys, remote admin, home dir
        {"3.95", nullptr, Byte(0) + U32(0)},                        // remembered shares, no shares
        {"3.25", nullptr, logon + logon + Byte(0)},
        {nullptr, nullptr, Byte(0)},                                // permitTerminalShell
        {"3.95", nullptr, Boolean(false)},
        {nullptr, nullptr, Wide(u"shell.exe")},
        {"3.95", nullptr, Boolean(false)},
        {nullptr, nullptr, Wide(u"C:\\home") + Byte(0)},          // initDir, permitExecRequests
        {"3.95", nullptr, Boolean(true) + Wide(u"") + Byte(0)},     // exec prefix, SCP
        {nullptr, nullptr, Byte(0)},                                // permitSftp
        {"3.95", nullptr, Boolean(false)},
        {nullptr, nullptr, Wide(u"D:\\sftp") + Byte(0) + Byte(0)},
        {"3.26", nullptr, String(rules.connectRules) + String(rules.listenRules)},
        {"3.27", nullptr, String(rules.c2s) + String(rules.s2c)},
    });
}

// The result has no outer length. It is meant for OldFile::proxyProfiles, whose row wraps it in
// String. The texts are single-byte strings here, not Wide.
std::string ProfilesOf(const std::vector<std::string>& names)
{
    std::vector<std::string> records;
    for (const std::string& name : names)  // name, type, host, port, resolve locally, user, password
        records.push_back(String(name) + Byte(0) + String("") + U32(1080) + Boolean(false) + String("") + String(""));
    return Counted(records);
}

// One rule for 0A000000 with 8 bits gives 00000001 0A000000 08 01 and then a zero word. With no
// rules the result is eight zero bytes, the same as the connectRules default of OldRules.
std::string IpHostRulesOf(const std::vector<std::pair<DWORD, BYTE>>& rules)
{
    std::vector<std::string> records;
    for (const auto& [address, bits] : rules)
        records.push_back(U32(address) + Byte(bits) + Boolean(true));
    return Counted(records) + U32(0);
}

} // namespace oldlayout
