// Items 7 to 10 of the settings file, the group and account lists of the access section, each a
// uint32 count and its records in list order (GroupRecord.h, AccountRecord.h): Windows groups,
// virtual groups, Windows accounts, virtual accounts. List ids are not stored.
#pragma once

#include "ssh2/tallowin/codec/OldVersionFixups.h"
#include "ssh2/tallowin/model/AccessSection.h"

#include <cryptopp/cryptlib.h>

#include <string>

// CfgEncDec::CEncodeDecodeException "Error encoding groups: there must be at least one Windows
// group entry" when winGroups is empty, before anything is written.
void EncodeAccessLists(CryptoPP::BufferedTransformation& out, const AccessSection& access);
// Empties each list and reads it; a record the list refuses (equal in sort order to one read
// before, or clashing with one) is dropped. The host rules are not touched. Older files are
// converted (OldVersionFixups.h); the Windows groups and accounts of such files give their rules
// with an empty proxy reference the names of fallbackProfiles.
void DecodeAccessLists(CryptoPP::BufferedTransformation& in, AccessSection& access, const std::string& version,
                       const EmptyProxyReferenceNames& fallbackProfiles);
