#include "ssh2/tallowin/codec/AccessListsCoding.h"

#include "ssh2/tallowin/codec/AccountRecord.h"
#include "ssh2/tallowin/codec/GroupRecord.h"
#include "ssh2/tallowin/codec/ListEntriesDecoding.h"
#include "ssh2/tallowin/codec/StreamPrimitives.h"

using namespace CfgEncDec;
using CryptoPP::BufferedTransformation;

namespace {

// The first priority the Windows groups of an older file take.
constexpr DWORD FirstOldGroupPriority = 100;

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

void DecodeAccessLists(BufferedTransformation& in, AccessSection& access, const std::string& version)
{
    DWORD nextGroupPriority = FirstOldGroupPriority;
    DecodeListEntries(access.m_winGroups, ReadCount(in),
                      [&](Group& group) { DecodeGroup(in, group, &nextGroupPriority, version); });
    DecodeListEntries(access.m_virtGroups, ReadCount(in),
                      [&](Group& group) { DecodeGroup(in, group, nullptr, version); });
    DecodeListEntries(access.m_winAccounts, ReadCount(in),
                      [&](Account& account) { DecodeAccount(in, account, version); });
    DecodeListEntries(access.m_virtAccounts, ReadCount(in),
                      [&](Account& account) { DecodeAccount(in, account, version); });
}
