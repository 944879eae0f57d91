// XolPacketEncoder: length header and body, step by step.
#include "gorvat/PacketEncoder.h"

#include "codec/LittleEndian.h"

namespace xol {

// Turns the bytes put in up to a message end into one length-prefixed packet on the attachment.
// Put2 falls through Collect, Header, Body and SoftFlush; m_step keeps the place where the
// attachment blocked, so a repeated call resumes there and does not collect its input twice.
XolPacketEncoder::XolPacketEncoder(bool flushAtMessageEnd, CryptoPP::BufferedTransformation* attachment)
    : Filter(attachment), m_flushAtMessageEnd(flushAtMessageEnd)
{
}

size_t XolPacketEncoder::Put2(const CryptoPP::byte* data, size_t length, int messageEnd, bool blocking)
{
    CryptoPP::BufferedTransformation& out = *AttachedTransformation();
    switch (m_step) {
    case Collect: {
        m_body.Put(data, length);
        if (!messageEnd)
            return 0;
        const CryptoPP::lword body = m_body.CurrentSize();
        if (body > kMaxBody)
            throw CryptoPP::InvalidArgument("XolPacketEncoder: packet body too long");
        codec::StoreLittleEndian24(m_header, std::uint32_t(body));
        m_step = Header;
        [[fallthrough]];
    }
    case Header:
        // The non-zero result makes the caller repeat the call, which then starts again at this
        // step.
        if (size_t blocked = out.Put2(m_header, 3, 0, blocking))
            return size_t(m_body.CurrentSize()) + blocked;
        m_step = Body;
        [[fallthrough]];
    case Body:
        if (size_t blocked = m_body.TransferAllTo2(out, CryptoPP::DEFAULT_CHANNEL, blocking))
            return blocked;
        m_step = SoftFlush;
        [[fallthrough]];
    case SoftFlush:
        // Reports 1 though no bytes remain, because 0 would tell the caller the packet is
        // finished.
        if (m_flushAtMessageEnd && out.Flush(false, -1, blocking))
            return 1;
        m_step = Collect;
        return 0;
    }
    return 0;
}

} // namespace xol
