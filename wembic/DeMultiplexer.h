// The reader of the local link framing (the frame layout is in Multiplexer.h): parses frames from
// input blocks of any size and passes each frame's data on to the attachment (owned) as writes to
// the frame's channel, and a non-zero end flag as that channel's message end. The parser keeps its
// place between blocks; an attachment that blocks gets the same bytes again on the next call.
#pragma once

#include <crypto++/filters.h>

class DeMultiplexer : public CryptoPP::Unflushable<CryptoPP::Filter> {
public:
    static constexpr int kDefaultMaxChannelNameSize = 1024;

    explicit DeMultiplexer(CryptoPP::BufferedTransformation* attachment = nullptr);

    // "MaxChannelNameSize" bounds the channel name (default 1024); the parser starts afresh.
    void IsolatedInitialize(const CryptoPP::NameValuePairs& parameters) override;
    // The input bytes not yet processed when the attachment blocks, else 0. A name length above the
    // limit raises CryptoPP::InvalidDataFormat. messageEnd is ignored: frames carry their own.
    size_t Put2(const CryptoPP::byte* data, size_t length, int messageEnd, bool blocking) override;

protected:
    bool InputBufferIsEmpty() const override { return m_state == NameLength && m_count == 0; }

private:
    enum Field { NameLength, Name, DataLength, Data, EndFlag };
    enum Resume { Parsing, PassingData, PassingMessageEnd };

    // Adds one byte to the big-endian length in m_value; true when its four bytes are in.
    bool TakeLengthByte(CryptoPP::byte value);

    Resume m_resumeState = Parsing;
    size_t m_position = 0; // next unread byte of the current input block
    std::uint32_t m_maxChannelNameSize = kDefaultMaxChannelNameSize;
    Field m_state = NameLength;
    std::uint32_t m_count = 0; // bytes of the current field consumed
    std::uint32_t m_value = 0; // the length being read, then the length of the field that follows
    std::string m_channel;
};
