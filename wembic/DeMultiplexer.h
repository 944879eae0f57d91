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
    bool InputBufferIsEmpty() const override { return state == NameLength && count == 0; }

private:
    // The field being parsed; any other value is refused.
    enum Field : int { NameLength, Name, DataLength, Data, EndFlag };
    enum Resume : int { Parsing, PassingData, PassingMessageEnd };

    // Adds one byte to the big-endian length field; true when its four bytes are in, then in `value`.
    bool TakeLengthByte(CryptoPP::byte byte);

    int resumeState = Parsing;
    size_t position = 0; // next unread byte of the current input block
    std::uint32_t maxChannelNameSize = kDefaultMaxChannelNameSize;
    int state = NameLength;
    std::uint32_t count = 0; // bytes of the current field consumed
    std::uint32_t value = 0; // the length of the field that follows the length field
    CryptoPP::byte lengthField[4] = {}; // the bytes of the length field being read
    std::string channel;     // the name of the frame being parsed
};
