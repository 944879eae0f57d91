/*
 * Codes share mappings, singly or as a list with its count in front. One template serves both
 * directions, so the order of the fields cannot differ between writing and reading.
 */
#include "ssh2/tallowin/codec/ShareRecord.h"

#include "ssh2/tallowin/codec/ListEntriesDecoding.h"
#include "ssh2/tallowin/codec/StreamPrimitives.h"

namespace {

template <class Coder, class Share>
void CodeFields(Coder& c, Share& share)
{
    // Coder is the writer or the reader, and Share is const when writing. The password passes
    // through in its encrypted form; nothing is decrypted here.
    c.Wide(share.m_localDrive)
        .Boolean(share.m_mustUseThisDrive)
        .Wide(share.m_remoteDir)
        .Boolean(share.m_specifyCredentials)
        .Wide(share.m_username)
        .Bytes(share.m_password.encrypted);
}

} // namespace

void EncodeShareMapping(FieldWriter& out, const ShareMapping& share)
{
    CodeFields(out, share);
}

void DecodeShareMapping(FieldReader& in, ShareMapping& share)
{
    CodeFields(in, share);
}

void CodeShares(FieldWriter& out, const ShareList& shares)
{
    out.Uint32(shares.EntryCount());
    for (DWORD i = 0; i < shares.EntryCount(); ++i)
        EncodeShareMapping(out, *shares.ElementAt(i));
}

void CodeShares(FieldReader& in, ShareList& shares)
{
    DWORD count = 0;
    in.Uint32(count);
    // The lambda reads one record into the entry it is handed, consuming the fields in the order
    // in which they were written.
    DecodeListEntries(shares, count, [&](ShareMapping& share) { DecodeShareMapping(in, share); });
}
