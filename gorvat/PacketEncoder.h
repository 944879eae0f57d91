// XolPacketEncoder: collects the fields of one outgoing packet and, at its message end, writes the
// packet as a 3-byte little-endian body length followed by the body, without message end, to the
// attachment's default channel. Resumable when the attachment blocks.
#pragma once

#include <crypto++/filters.h>

namespace xol {

class XolPacketEncoder : public CryptoPP::Filter {
public:
    static constexpr size_t kMaxBody = 0xFFFFFF;

    // flushAtMessageEnd: a soft flush follows every packet.
    XolPacketEncoder(bool flushAtMessageEnd, CryptoPP::BufferedTransformation* attachment);

    // The bytes still to be written when the attachment blocks, else 0. A body beyond kMaxBody
    // raises CryptoPP::InvalidArgument.
    size_t Put2(const CryptoPP::byte* data, size_t length, int messageEnd, bool blocking) override;
    bool IsolatedFlush(bool, bool) override { return false; }

private:
    enum Step { Collect, Header, Body, SoftFlush };

    bool m_flushAtMessageEnd;
    CryptoPP::ByteQueue m_body;
    Step m_step = Collect;
    CryptoPP::byte m_header[3] = {};
};

} // namespace xol
