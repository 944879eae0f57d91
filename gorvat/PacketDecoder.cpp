// XolPacketDecoder: the header, the body and the error packet's text.
#include "gorvat/PacketDecoder.h"

#include "gorvat/PacketFields.h"

#include "foundation/TextConversion.h"

#include "codec/LittleEndian.h"

#include <crypto++/mqueue.h>

#include <algorithm>

namespace xol {

XolPacketDecoder::XolPacketDecoder(CryptoPP::BufferedTransformation* attachment) { Detach(attachment); }

CryptoPP::BufferedTransformation* XolPacketDecoder::NewDefaultAttachment() const { return new CryptoPP::MessageQueue; }

// A packet may be split anywhere between calls, as the state lives in members. A nonzero return
// means the attachment blocked: the caller must offer the same data again, and m_consumed marks
// where to go on.
size_t XolPacketDecoder::Put2(const CryptoPP::byte* data, size_t length, int, bool blocking)
{
    if (m_consumed > length)
        throw CryptoPP::InvalidArgument("invalid XolPacketDecoder::Put2() data arguments");
    // A message end that blocked earlier comes before any new byte. The result is at least 1 even
    // when all bytes are used, because 0 would tell the caller that nothing is pending.
    if (m_endPending && CompletePacket(blocking))
        return std::max<size_t>(length - m_consumed, 1);
    while (m_consumed < length) {
        if (m_state != BodyBytes) {
            // The state doubles as the index of the header byte. Bytes 05 01 00 give a length of 5
            // + 256 = 261.
            m_header[m_state] = data[m_consumed++];
            m_state = State(m_state + 1);
            if (m_state == BodyBytes)
                m_length = codec::LoadLittleEndian24(m_header);
            // An empty body has no byte to trigger completion below, so the packet ends here.
            if (m_state == BodyBytes && m_length == 0 && CompletePacket(blocking))
                return std::max<size_t>(length - m_consumed, 1);
            continue;
        }
        if (!m_typeSeen)
            m_type = data[m_consumed];
        const size_t n = std::min<size_t>(length - m_consumed, m_length);
        size_t taken = n;
        if (m_type != 0) {
            // Put2 returns the bytes it did not take, so the difference is what was accepted.
            taken -= AttachedTransformation()->Put2(data + m_consumed, n, 0, blocking);
        } else {
            // The type byte counts towards the length but is left out of the error text; other
            // packets pass it on.
            const size_t skip = m_typeSeen ? 0 : 1;
            m_errorText.Put(data + m_consumed + skip, n - skip);
        }
        m_consumed += taken;
        m_typeSeen = true;
        m_length -= std::uint32_t(taken);
        if (taken < n)
            return length - m_consumed;
        if (m_length == 0 && CompletePacket(blocking))
            return std::max<size_t>(length - m_consumed, 1);
    }
    m_consumed = 0;
    return 0;
}

bool XolPacketDecoder::CompletePacket(bool blocking)
{
    // Without a type byte the packet was empty, and m_type would still hold an earlier packet's
    // value.
    if (m_typeSeen && m_type == 0) {
        widestring text;
        try {
            XolReadString(m_errorText, text);
        } catch (const XolDecodeError& error) {
            text = widestring(u"Unable to decode error string: ");
            text += ToWideString(TException::NarrowMessage(error));
        }
        m_errorText.Clear();
        throw XolErrorPacket(text);
    }
    m_endPending = AttachedTransformation()->MessageEnd(-1, blocking);
    if (m_endPending)
        return true;
    // Reset only after the end went through, so a retry finds the packet's state unchanged.
    m_state = Length0;
    m_typeSeen = false;
    return false;
}

} // namespace xol
