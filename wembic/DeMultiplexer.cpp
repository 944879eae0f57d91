// DeMultiplexer: the frame parser.
#include "wembic/DeMultiplexer.h"

#include "codec/BigEndian.h"

#include <algorithm>

DeMultiplexer::DeMultiplexer(CryptoPP::BufferedTransformation* attachment)
{
    Detach(attachment);
    IsolatedInitialize(CryptoPP::g_nullNameValuePairs);
}

void DeMultiplexer::IsolatedInitialize(const CryptoPP::NameValuePairs& parameters)
{
    const int limit = parameters.GetIntValueWithDefault("MaxChannelNameSize", kDefaultMaxChannelNameSize);
    // A negative limit becomes 0, which admits only empty channel names, instead of wrapping to a
    // huge unsigned value.
    maxChannelNameSize = std::uint32_t(std::max(limit, 0));
    state = NameLength;
    count = 0;
    value = 0;
    channel.clear();
    resumeState = Parsing;
}

// Collects four bytes, possibly over several Put2 calls, and returns true on the last: 00 00 01 02
// gives 258. count is back at 0 then, ready to count the name or data bytes.
bool DeMultiplexer::TakeLengthByte(CryptoPP::byte byte)
{
    lengthField[count] = byte;
    if (++count < sizeof lengthField)
        return false;
    value = codec::LoadBigEndian32(lengthField);
    count = 0;
    return true;
}

size_t DeMultiplexer::Put2(const CryptoPP::byte* data, size_t length, int, bool blocking)
{
    CryptoPP::BufferedTransformation& out = *AttachedTransformation();
    // After a blocked call the position is kept, since the caller passes the same buffer again.
    if (resumeState == Parsing)
        position = 0;
    while (position < length) {
        switch (state) {
        case NameLength:
            if (TakeLengthByte(data[position++])) {
                // Checked before any name byte is stored, so the limit also bounds how far channel
                // grows.
                if (value > maxChannelNameSize)
                    throw CryptoPP::InvalidDataFormat("DeMultiplexer: channel name size too large");
                state = value == 0 ? DataLength : Name;
            }
            break;
        case Name: {
            // Takes what is left of the name or of the input, whichever is less: with 3 of 7 name
            // bytes read and 2 available, n is 2.
            const size_t n = std::min<size_t>(length - position, value - count);
            channel.append(reinterpret_cast<const char*>(data + position), n);
            position += n;
            count += std::uint32_t(n);
            if (count == value) {
                state = DataLength;
                count = 0;
            }
            break;
        }
        case DataLength:
            if (TakeLengthByte(data[position++]))
                state = value == 0 ? EndFlag : Data;
            break;
        case Data: {
            const size_t n = std::min<size_t>(length - position, value - count);
            // A nonzero result means the target is blocked. position and count have not moved, so
            // the retry passes the same piece again.
            if (out.ChannelPut2(channel, data + position, n, 0, blocking)) {
                resumeState = PassingData;
                return length - position;
            }
            position += n;
            count += std::uint32_t(n);
            if (count == value) {
                state = EndFlag;
                count = 0;
            }
            break;
        }
        case EndFlag:
            // The flag byte is consumed only once the message end has been accepted; a zero flag
            // ends the frame without one.
            if (data[position] != 0 && out.ChannelMessageEnd(channel, -1, blocking)) {
                resumeState = PassingMessageEnd;
                return length - position;
            }
            ++position;
            state = NameLength;
            count = 0;
            channel.clear();
            break;
        default:
            throw CryptoPP::Exception(CryptoPP::Exception::OTHER_ERROR, "DeMultiplexer::Put2() - unrecognized state");
        }
    }
    // The input is used up, but state, count, value and channel persist, so a frame may continue
    // in the next call.
    resumeState = Parsing;
    return 0;
}
