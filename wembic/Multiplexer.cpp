// Multiplexer: one frame per channel write, resumable at every field.
#include "wembic/Multiplexer.h"

#include <big_endian.h>

#include <algorithm>
#include <limits>

namespace {

[[noreturn]] void Misuse(const char* text) { throw CryptoPP::InvalidArgument(std::string("Multiplexer: ") + text); }

constexpr std::uint32_t kMaxFrameData = std::numeric_limits<std::uint32_t>::max();

} // namespace

size_t Multiplexer::ChannelPut2(const std::string& channel, const CryptoPP::byte* data, size_t length, int messageEnd,
                                bool blocking)
{
    CryptoPP::BufferedTransformation& out = *AttachedTransformation();
    for (;;) {
        switch (m_state) {
        case Start:
            m_total = 0;
            m_state = NameLength;
            [[fallthrough]];
        case NameLength:
            platform::StoreBigEndian32(m_field, std::uint32_t(channel.size()));
            if (size_t blocked = out.Put2(m_field, 4, 0, blocking))
                return blocked;
            m_state = Name;
            [[fallthrough]];
        case Name:
            if (size_t blocked = out.Put2(reinterpret_cast<const CryptoPP::byte*>(channel.data()), channel.size(), 0, blocking))
                return blocked;
            if (length < m_total)
                Misuse("bytes already sent cannot be undone");
            m_frameLength = std::uint32_t(std::min<size_t>(length - m_total, kMaxFrameData));
            m_endFlag = messageEnd != 0 && m_total + m_frameLength == length;
            m_state = DataLength;
            [[fallthrough]];
        case DataLength:
            platform::StoreBigEndian32(m_field, m_frameLength);
            if (size_t blocked = out.Put2(m_field, 4, 0, blocking))
                return blocked;
            m_state = Data;
            [[fallthrough]];
        case Data:
            if (length < m_total || length - m_total < m_frameLength)
                Misuse("bytes already being sent cannot be undone");
            if (size_t blocked = out.Put2(data + m_total, m_frameLength, 0, blocking))
                return blocked;
            m_total += m_frameLength;
            if (m_total != length && m_endFlag)
                Misuse("data length cannot change after previously instructed to send the message end signal");
            if (messageEnd != 0 && m_total == length)
                m_endFlag = true;
            m_state = EndFlag;
            [[fallthrough]];
        case EndFlag: {
            if (m_endFlag && messageEnd == 0)
                Misuse("message end signal cannot be undone");
            const CryptoPP::byte flag = m_endFlag ? 0xFF : 0x00;
            if (size_t blocked = out.Put2(&flag, 1, 0, blocking))
                return blocked;
            break;
        }
        }
        // The frame is out; another follows for data or a message end that a resumed call added.
        if (m_total == length && (m_endFlag || messageEnd == 0)) {
            m_state = Start;
            return 0;
        }
        if (m_total != length && m_endFlag)
            Misuse("data length cannot change after already having sent the message end signal");
        m_state = NameLength;
    }
}

bool Multiplexer::ChannelFlush(const std::string&, bool hardFlush, int propagation, bool blocking)
{
    if (propagation == 0)
        return false;
    return AttachedTransformation()->Flush(hardFlush, propagation < 0 ? -1 : propagation - 1, blocking);
}
