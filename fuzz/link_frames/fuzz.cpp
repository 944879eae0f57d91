// The local link framing through DeMultiplexer, fed in chunks whose sizes the input chooses. What
// decodes must encode through Multiplexer and decode again to the same channel writes; refused
// bytes are refused with a reason.
#include "fuzz/support/Check.h"
#include "fuzz/support/FuzzBytes.h"

#include "wembic/DeMultiplexer.h"
#include "wembic/Multiplexer.h"

#include <cryptopp/simple.h>

#include <string>
#include <vector>

namespace {

struct ChannelWrite {
    std::string channel;
    std::string data;
    bool messageEnd = false;
    bool operator==(const ChannelWrite&) const = default;
};

// Records channel writes, joining the pieces of one channel's data until a message end or a write
// to another channel.
class WriteRecorder : public CryptoPP::Bufferless<CryptoPP::Sink> {
public:
    explicit WriteRecorder(std::vector<ChannelWrite>& writes) : m_writes(writes) {}

    size_t ChannelPut2(const std::string& channel, const CryptoPP::byte* data, size_t length, int messageEnd,
                       bool) override
    {
        if (m_writes.empty() || m_writes.back().messageEnd || m_writes.back().channel != channel)
            m_writes.push_back({channel, {}, false});
        m_writes.back().data.append(reinterpret_cast<const char*>(data), length);
        m_writes.back().messageEnd = messageEnd != 0;
        return 0;
    }
    size_t Put2(const CryptoPP::byte* data, size_t length, int messageEnd, bool blocking) override
    {
        return ChannelPut2(CryptoPP::DEFAULT_CHANNEL, data, length, messageEnd, blocking);
    }

private:
    std::vector<ChannelWrite>& m_writes;
};

// False when the parser refused the bytes.
bool Decode(std::string_view bytes, size_t chunk, std::vector<ChannelWrite>& writes)
{
    DeMultiplexer parser(new WriteRecorder(writes));
    try {
        for (size_t at = 0; at < bytes.size(); at += chunk)
            parser.Put(reinterpret_cast<const CryptoPP::byte*>(bytes.data() + at), std::min(chunk, bytes.size() - at));
    } catch (const CryptoPP::InvalidDataFormat& refused) {
        fuzz::CheckReason(refused.what(), "refused frames");
        return false;
    }
    return true;
}

std::string Encode(const std::vector<ChannelWrite>& writes)
{
    std::string bytes;
    Multiplexer writer(new CryptoPP::StringSink(bytes));
    for (const ChannelWrite& write : writes)
        writer.ChannelPut2(write.channel, reinterpret_cast<const CryptoPP::byte*>(write.data.data()),
                           write.data.size(), write.messageEnd, true);
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::FuzzBytes input(data, size);
    const size_t chunk = 1 + input.TakeByte();
    std::vector<ChannelWrite> writes;
    if (!Decode(input.TakeRest(), chunk, writes))
        return 0;
    std::vector<ChannelWrite> again;
    fuzz::Check(Decode(Encode(writes), 4096, again), "encoded frames decode");
    fuzz::Check(again == writes, "encoded frames decode to the same writes");
    return 0;
}
