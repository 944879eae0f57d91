// XolPacketDecoder: splits the incoming byte stream into screen packets
//   3 bytes body length L, little-endian | L bytes body, the first being the packet type
// and passes each ordinary packet's body on as one message (by default into a MessageQueue). An
// error packet (type 0) is collected instead and raises XolErrorPacket with its text once complete.
// Headers and bodies may arrive split over any number of calls; frame boundaries mean nothing here.
// A packet of body length 0 becomes an empty message, so the next packet's bytes stay its own.
#pragma once

#include <crypto++/filters.h>

namespace xol {

class XolPacketDecoder : public CryptoPP::Filter {
public:
    explicit XolPacketDecoder(CryptoPP::BufferedTransformation* attachment = nullptr);

    // The input bytes still to be processed when the attachment blocks, else 0; the caller then
    // repeats the call with the same input. The message-end count is ignored.
    size_t Put2(const CryptoPP::byte* data, size_t length, int messageEnd, bool blocking) override;
    bool IsolatedFlush(bool, bool) override { return false; }

protected:
    CryptoPP::BufferedTransformation* NewDefaultAttachment() const override;

private:
    enum State { Length0, Length1, Length2, BodyBytes };

    // The packet is complete: passes its message end on, or raises for an error packet. True when
    // the attachment blocked.
    bool CompletePacket(bool blocking);

    CryptoPP::byte m_type = 0;  // the current packet's type byte; 0 marks an error packet
    bool m_typeSeen = false;
    CryptoPP::byte m_header[3] = {}; // the length header being read
    std::uint32_t m_length = 0; // the remaining body length
    State m_state = Length0;
    size_t m_consumed = 0;      // bytes of the current input taken by an earlier, blocked call
    bool m_endPending = false;  // the attachment blocked the message end of a complete packet
    CryptoPP::ByteQueue m_errorText;
};

} // namespace xol
