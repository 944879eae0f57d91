// DeMultiplexer: the frame parser.
#include "wembic/DeMultiplexer.h"

#include <algorithm>

DeMultiplexer::DeMultiplexer(CryptoPP::BufferedTransformation* attachment)
{
    Detach(attachment);
    IsolatedInitialize(CryptoPP::g_nullNameValuePairs);
}

void DeMultiplexer::IsolatedInitialize(const CryptoPP::NameValuePairs& parameters)
{
    const int limit = parameters.GetIntValueWithDefault("MaxChannelNameSize", kDefaultMaxChannelNameSize);
    m_maxChannelNameSize = std::uint32_t(std::max(limit, 0));
    m_state = NameLength;
    m_count = 0;
    m_value = 0;
    m_channel.clear();
    m_resumeState = Parsing;
}

bool DeMultiplexer::TakeLengthByte(CryptoPP::byte value)
{
    m_value = (m_count == 0 ? 0 : m_value << 8) | value;
    if (++m_count < 4)
        return false;
    m_count = 0;
    return true;
}

size_t DeMultiplexer::Put2(const CryptoPP::byte* data, size_t length, int, bool blocking)
{
    CryptoPP::BufferedTransformation& out = *AttachedTransformation();
    if (m_resumeState == Parsing)
        m_position = 0;
    while (m_position < length) {
        switch (m_state) {
        case NameLength:
            if (TakeLengthByte(data[m_position++])) {
                if (m_value > m_maxChannelNameSize)
                    throw CryptoPP::InvalidDataFormat("DeMultiplexer: channel name size too large");
                m_state = m_value == 0 ? DataLength : Name;
            }
            break;
        case Name: {
            const size_t n = std::min<size_t>(length - m_position, m_value - m_count);
            m_channel.append(reinterpret_cast<const char*>(data + m_position), n);
            m_position += n;
            m_count += std::uint32_t(n);
            if (m_count == m_value) {
                m_state = DataLength;
                m_count = 0;
            }
            break;
        }
        case DataLength:
            if (TakeLengthByte(data[m_position++]))
                m_state = m_value == 0 ? EndFlag : Data;
            break;
        case Data: {
            const size_t n = std::min<size_t>(length - m_position, m_value - m_count);
            if (out.ChannelPut2(m_channel, data + m_position, n, 0, blocking)) {
                m_resumeState = PassingData;
                return length - m_position;
            }
            m_position += n;
            m_count += std::uint32_t(n);
            if (m_count == m_value) {
                m_state = EndFlag;
                m_count = 0;
            }
            break;
        }
        case EndFlag:
            if (data[m_position] != 0 && out.ChannelMessageEnd(m_channel, -1, blocking)) {
                m_resumeState = PassingMessageEnd;
                return length - m_position;
            }
            ++m_position;
            m_state = NameLength;
            m_count = 0;
            m_channel.clear();
            break;
        }
    }
    m_resumeState = Parsing;
    return 0;
}
