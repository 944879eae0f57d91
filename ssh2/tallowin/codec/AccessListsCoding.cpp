/*
 * Writes and reads the four lists of groups and accounts, one after the other in a fixed order.
 * Encoding uses the current layout, while decoding asks the file's version which counts and texts
 * are present and converts old records as they arrive. The records are not skippable by length, so
 * each one is decoded field by field even if it is then dropped. Windows groups have to be
 * complete before the Windows accounts, whose conversion looks them up.
 */
#include "ssh2/tallowin/codec/AccessListsCoding.h"

#include "ssh2/tallowin/codec/AccountRecord.h"
#include "ssh2/tallowin/codec/GroupRecord.h"
#include "ssh2/tallowin/codec/ListEntriesDecoding.h"
#include "ssh2/tallowin/codec/OldVersionFixups.h"
#include "ssh2/tallowin/codec/StreamPrimitives.h"

using namespace CfgEncDec;
using CryptoPP::BufferedTransformation;

namespace {

// The priorities the Windows groups of a file before 3.95 take, in the order read.
constexpr DWORD FirstOldGroupPriority = 100;
// The gap of 20 gives consecutive old groups spaced priorities, such as 100, 120, 140 when nothing
// else moves the counter.
constexpr DWORD OldGroupPriorityStep = 20;

// The count comes first and must match the records that follow, since the reader has nothing else
// to tell it where the list ends. An empty list is just four zero bytes.
template <class List, class Encode>
void EncodeList(BufferedTransformation& out, const List& list, Encode&& encode)
{
    WriteUint32(out, list.EntryCount());
    for (DWORD i = 0; i < list.EntryCount(); ++i)
        encode(out, *list.ElementAt(i));
}

DWORD ReadCount(BufferedTransformation& in)
{
    DWORD count = 0;
    ReadUint32(in, count);
    return count;
}

// Lists that a file's version lacks hold no records; files before 3.27 hold exactly one Windows
// group, without a count.
DWORD ReadCount(BufferedTransformation& in, const SettingsVersion& version, const char* since)
{
    // For an older file no bytes are taken, so the stream stays at the next item.
    return version.AtLeast(since) ? ReadCount(in) : 0;
}

DWORD ReadWinGroupCount(BufferedTransformation& in, const SettingsVersion& version)
{
    return version.AtLeast("3.27") ? ReadCount(in) : 1;
}

} // namespace

void EncodeAccessLists(BufferedTransformation& out, const AccessSection& access)
{
    if (access.m_winGroups.EntryCount() == 0)
        throw CEncodeDecodeException(u"Error encoding groups: there must be at least one Windows group entry");
    EncodeList(out, access.m_winGroups, EncodeGroup);
    EncodeList(out, access.m_virtGroups, EncodeGroup);
    EncodeList(out, access.m_winAccounts, EncodeAccount);
    EncodeList(out, access.m_virtAccounts, EncodeAccount);
}

void DecodeAccessLists(BufferedTransformation& in, AccessSection& access, const std::string& version,
                       const EmptyProxyReferenceNames& fallbackProfiles)
{
    const SettingsVersion gates(version);
    DWORD nextGroupPriority = FirstOldGroupPriority;
    DecodeListEntries(
        access.m_winGroups, ReadWinGroupCount(in, gates),
        [&](Group& group) { DecodeGroup(in, group, &nextGroupPriority, version); },
        [&](Group& group) {
            // DecodeGroup also got the counter's address, so the group takes the value that stands
            // after its own record was read.
            if (gates.Before("3.95")) {
                group.m_priority = nextGroupPriority;
                nextGroupPriority += OldGroupPriorityStep;
            }
            FillEmptyProxyReferences(group, fallbackProfiles);
            return true;
        });
    if (gates.From("3.27", "3.95")) {
        // This text lies between the Windows groups and the next list, so it has to be read right
        // here or all later fields would shift.
        std::u16string everyoneName;
        ReadWideString(in, everyoneName);
        ConvertOldEveryoneGroup(access.m_winGroups, everyoneName);
    }
    DecodeListEntries(access.m_virtGroups, ReadCount(in, gates, "3.95"),
                      [&](Group& group) { DecodeGroup(in, group, nullptr, version); });
    DecodeListEntries(
        access.m_winAccounts, ReadCount(in), [&](Account& account) { DecodeAccount(in, account, version); },
        [&](Account& account) {
            // Returning false drops the account. Its bytes are consumed by then, so the next
            // record still starts in the right place.
            if (!KeepOldWinAccount(account, access.m_winGroups, gates))
                return false;
            FillEmptyProxyReferences(account, fallbackProfiles);
            return true;
        });
    DecodeListEntries(access.m_virtAccounts, ReadCount(in, gates, "3.95"),
                      [&](Account& account) { DecodeAccount(in, account, version); });
}
