// Settings files of older versions for test fixtures, written from the layout tables of those
// versions, not by the codec: every item is written only when the version holds it, in the form
// that version has. The group and account records are given as their bytes.
#pragma once

#include <windows.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace oldlayout {

struct OldHostRule {
    DWORD address = 0;
    DWORD sigBits = 0;
    bool allowConnect = true;
};

// The values of one file; the defaults make a valid file of any version when the records are
// valid for it.
struct OldFile {
    std::string version = "4.03";

    std::vector<std::pair<DWORD, DWORD>> bindings{{0, 22}};  // before 3.95 only the first is written
    DWORD acceptDelayMs = 250;
    bool omitVersion = true;
    BYTE oldLogLevel = 1;                                    // before 3.12: both targets' level
    bool logToEventLog = true;
    BYTE eventLogLevel = 3;
    std::string eventLogFlags;                               // empty: the level's selection
    bool logToFile = true;
    BYTE logFileLevel = 1;
    std::string logFileFlags;
    std::u16string logFileDir = u"D:\\logs";                // from 3.95
    std::u16string oldLogPath = u"E:\\old\\server.log";     // from 3.12 to before 3.95
    bool rolloverBySize = true;
    DWORD rolloverMb = 7;
    bool rolloverByTime = true;
    BYTE rolloverBaseHr = 3;
    BYTE rolloverRepeatHr = 6;
    bool logFileUnicode = true;
    DWORD logFileCodePage = 1252;
    DWORD logFileWrapColumn = 99;
    bool oldStartReexchange = true;                          // before 3.09, with an unused word
    DWORD gorvatWidth = 120, gorvatHeight = 300, gorvatRefreshDelay = 60;
    std::u16string sftpPlugins = u"plug";
    // kex 5, encr 9, mac 5, cmpr 2; written where the version stores them.
    std::array<bool, 21> algs{true, true, true, true, true, true, true, true, true, true,
                              true, true, true, true, true, true, true, true, true, true, true};
    std::u16string bannerFile = u"banner.txt";
    DWORD loginTimeout = 90, maxLoginAttempts = 4, loginAttemptDelay = 3;
    DWORD ipBlockWindowSecs = 40, ipBlockThreshold = 6, ipBlockLockoutSecs = 70;
    BYTE pwCacheAutoSave = 1;
    bool clearPwFromCacheOnFailure = true;
    BYTE kerberos5Auth = 3, ntlmAuth = 1;
    bool startReexchange = true;
    DWORD keepAliveTimeout = 33, sessionTimeout = 44;
    bool tolerateFirstWindowFault = true;
    DWORD maxSubsequentFaultBytes = 55;
    std::vector<std::pair<DWORD, std::u16string>> domains;   // from 4.03
    std::string proxyProfiles;                               // from 3.26: the blob's contents
    std::vector<std::string> winGroups;                      // before 3.27 only the first, without a count
    std::u16string everyoneName;                             // from 3.27 to before 3.95
    std::vector<std::string> virtGroups;                     // from 3.95
    std::vector<std::string> winAccounts;
    std::vector<std::string> virtAccounts;                   // from 3.95
    std::string hostRules;                                   // from 3.27: the blob's contents
    std::vector<OldHostRule> oldHostRules{{0, 0, true}};     // before 3.27
};

std::string WriteOldLayout(const OldFile& file);

// The rule blobs' contents of a group or account record; the defaults are empty lists.
struct OldRules {
    std::string connectRules = std::string(8, '\0');  // IP rules, then DNS-name rules
    std::string listenRules = std::string(4, '\0');
    std::string c2s = std::string(4, '\0');
    std::string s2c = std::string(4, '\0');
};

// A Windows group record of the version: from 3.95 priority, type, domain and name; from 3.27 the
// name alone; before, no identity. Every other field at a plain value.
std::string OldWinGroup(const std::string& version, const std::u16string& name, const OldRules& rules = {});
// A Windows account record of the version: before 3.95 the account and its domain are one text;
// loginAllowed is a DefaultYesNo value (before 3.28 written as a boolean, yes or not).
std::string OldWinAccount(const std::string& version, const std::u16string& domain, const std::u16string& account,
                          BYTE loginAllowed = 1, const OldRules& rules = {});

// The proxy profile list's contents with one profile per name (type none, no host, port 1080).
std::string ProfilesOf(const std::vector<std::string>& names);
// The host rules blob's contents with one IP rule per (address, bits), accepted.
std::string IpHostRulesOf(const std::vector<std::pair<DWORD, BYTE>>& rules);

} // namespace oldlayout
