// Multiplexer: one frame per channel write, resumable at every field.
#include "wembic/Multiplexer.h"

#include "codec/BigEndian.h"

#include <algorithm>
#include <limits>

namespace {

// Writes channel data as frames through a state machine whose cases fall through in wire order.
// The state moves past a field only once the attachment has taken it, so a blocked call returns
// and the next one re-enters at that field. Progress is kept in total, frameLength and endFlag,
// and a resumed call that contradicts what was already sent raises InvalidArgument.
[[noreturn]] void Misuse(const char* text) { throw CryptoPP::InvalidArgument(text); }

// The length field has 32 bits, so longer data is split into several frames.
constexpr std::uint32_t kMaxFrameData = std::numeric_limits<std::uint32_t>::max();

} // namespace

size_t Multiplexer::ChannelPut2(const std::string& channel, const CryptoPP::byte* data, size_t length, int messageEnd,
                                bool blocking)
{
    CryptoPP::BufferedTransformation& out = *AttachedTransformation();
    for (;;) {
        switch (state) {
        case Start:
            // Reset only here, so a resumed call keeps its count of sent bytes.
            total = 0;
            state = NameLength;
            [[fallthrough]];
        case NameLength:
            codec::StoreBigEndian32(lengthField, std::uint32_t(channel.size()));
            if (size_t blocked = out.Put2(lengthField, 4, 0, blocking))
                return blocked;
            state = Name;
            [[fallthrough]];
        case Name:
            if (size_t blocked = out.Put2(reinterpret_cast<const CryptoPP::byte*>(channel.data()), channel.size(), 0, blocking))
                return blocked;
            if (length < total)
                Misuse("Multiplexer: bytes already sent cannot be undone");
            frameLength = std::uint32_t(std::min<size_t>(length - total, kMaxFrameData));
            // When data is split, only the frame that reaches its end may carry the message end.
            endFlag = messageEnd != 0 && total + frameLength == length;
            state = DataLength;
            [[fallthrough]];
        case DataLength:
            codec::StoreBigEndian32(lengthField, frameLength);
            if (size_t blocked = out.Put2(lengthField, 4, 0, blocking))
                return blocked;
            state = Data;
            [[fallthrough]];
        case Data:
            // The length has already been announced, so the caller's data must still contain that
            // many bytes.
            if (length < total || length - total < frameLength)
                Misuse("Multiplexer: bytes already being sent cannot be undone");
            if (size_t blocked = out.Put2(data + total, frameLength, 0, blocking))
                return blocked;
            total += frameLength;
            if (total != length && endFlag)
                Misuse("Multiplexer: data length cannot change after previously instructed to send the message end signal");
            // A resumed call may still add the message end, as the flag byte is not yet written.
            if (messageEnd != 0 && total == length)
                endFlag = true;
            state = EndFlag;
            [[fallthrough]];
        case EndFlag: {
            if (endFlag && messageEnd == 0)
                Misuse("Multiplexer: message end signal cannot be undone");
            const CryptoPP::byte flag = endFlag ? 0xFF : 0x00;
            if (size_t blocked = out.Put2(&flag, 1, 0, blocking))
                return blocked;
            break;
        }
        default:
            state = Start;
            return 0;
        }
        // The frame is out; another follows for data or a message end that a resumed call added.
        if (total == length && (endFlag || messageEnd == 0)) {
            state = Start;
            return 0;
        }
        if (total != length && endFlag)
            Misuse("Multiplexer: data length cannot change after already having sent the message end signal");
        // The next frame repeats the channel name and continues at total. It may hold no data,
        // when a message end was added after this frame's flag had been settled as 0x00.
        state = NameLength;
    }
}

// The channel name is not used and no frame is written.
bool Multiplexer::ChannelFlush(const std::string&, bool hardFlush, int propagation, bool blocking)
{
    if (propagation == 0)
        return false;
    return AttachedTransformation()->Flush(hardFlush, propagation < 0 ? -1 : propagation - 1, blocking);
}
