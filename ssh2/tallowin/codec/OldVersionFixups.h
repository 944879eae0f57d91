// The conversions that files of older versions need on top of their gated fields: what an old
// field becomes in the current tree, and the repairs made to the records read from such files.
#pragma once

#include "ssh2/tallowin/codec/VersionGates.h"
#include "ssh2/tallowin/model/AccessSection.h"
#include "ssh2/tallowin/model/LoggingSection.h"
#include "ssh2/tallowin/model/ProxyProfileList.h"

#include <optional>
#include <string>

// Files before 3.12 hold one level for both targets: both take it, and the log file gets a copy
// of the event log's selection. The level is taken as it is; a custom level selects nothing new.
void ApplyOldLogLevel(LoggingSection& logging, BYTE level);

// Files before 3.95 hold the log file's path: its directory, or nothing when the path has no
// '\' or '/'. A separator right after a drive colon stays ("C:\app.log" gives "C:\").
std::optional<std::u16string> LogDirOfOldLogPath(const std::u16string& path);

// The profile names that rules with an empty proxy reference get; an empty name fills in nothing.
struct EmptyProxyReferenceNames {
    DuDarString connect;  // for the connect rules
    DuDarString c2s;      // for the client-to-server rules
};

// The names, chosen after the profiles of the file were read. Before 3.28 the unnamed profile is
// renamed to the first free name of "Default", "Default0", "Default1", ..., and both kinds of rules
// take that name. In files of 3.28 both kinds take "Default" when such a profile exists, else the
// first profile's name: a connect rule left empty would name no profile and refuse the whole file.
// Later files fill in nothing.
EmptyProxyReferenceNames FallbackProxyProfiles(ProxyProfileList& profiles, const SettingsVersion& version);

// Gives the connect and client-to-server rules of a group or account whose proxy reference is
// empty their name of names.
template <class Record>
void FillEmptyProxyReferences(Record& record, const EmptyProxyReferenceNames& names);

// Files from 3.27 to before 3.95 name the everyone group after the Windows groups: the first local
// group of that name (A to Z folded) becomes the everyone group, and is dropped when it then
// clashes or sorts equal with another group.
void ConvertOldEveryoneGroup(WinGroupList& groups, const std::u16string& everyoneName);

// Windows accounts read from a file: false for one to drop. Before 3.28 accounts without a name
// are dropped; before 3.27 also the "<<all others>>" account, whose login permission goes to the
// first Windows group.
bool KeepOldWinAccount(const Account& account, WinGroupList& groups, const SettingsVersion& version);
