/*
 * Writes a domain list as a count followed by its entries, and reads it back through the list's
 * own create and commit steps.
 */
#include "ssh2/tallowin/codec/DomainOrderCoding.h"

#include "ssh2/tallowin/codec/StreamPrimitives.h"

using namespace CfgEncDec;

void EncodeDomainOrder(BufferedTransformation& out, const DomainOrderList& domains)
{
    WriteUint32(out, domains.EntryCount());
    for (DWORD i = 0; i < domains.EntryCount(); ++i) {
        WriteUint32(out, domains.ElementAt(i)->m_priority);
        WriteWideString(out, domains.ElementAt(i)->m_domain);
    }
}

void DecodeDomainOrder(BufferedTransformation& in, DomainOrderList& domains)
{
    DWORD count = 0;
    ReadUint32(in, count);
    for (DWORD i = 0; i < count; ++i) {
        DomainOrderEntry* entry = domains.CreateNew();
        if (entry == nullptr)
            throw CEncodeDecodeException(u"out of memory while decoding the domain order");
        ReadUint32(in, entry->m_priority);
        ReadWideString(in, entry->m_domain);
        domains.CommitNew();  // a refused entry stays pending and takes the next one
    }
    // When the last entry read was refused, it is still pending after the loop; this drops it,
    // leaving only committed entries.
    domains.DiscardNew();
}
