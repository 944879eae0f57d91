// The writer of the local link framing: every channel write becomes one frame
//   u32 N (big-endian) | N bytes channel name | u32 L | L bytes data | end flag (0xFF ends a message, else 0x00)
// written to the attachment, which the Multiplexer owns. A write that the attachment blocks is
// resumed by calling again with the same arguments, as the crypto library's channel interface
// requires; misuse across such calls raises CryptoPP::InvalidArgument.
#pragma once

#include <crypto++/filters.h>

class Multiplexer : public CryptoPP::Filter {
public:
    explicit Multiplexer(CryptoPP::BufferedTransformation* attachment = nullptr) : Filter(attachment) {}

    // The bytes the attachment still holds back (0 when the frame is written).
    size_t ChannelPut2(const std::string& channel, const CryptoPP::byte* data, size_t length, int messageEnd,
                       bool blocking) override;
    size_t Put2(const CryptoPP::byte* data, size_t length, int messageEnd, bool blocking) override
    {
        return ChannelPut2(CryptoPP::DEFAULT_CHANNEL, data, length, messageEnd, blocking);
    }

    // Passed on as a plain Flush with one less propagation (-1 stays -1); false with propagation 0.
    bool ChannelFlush(const std::string& channel, bool hardFlush, int propagation = -1, bool blocking = true) override;
    bool IsolatedFlush(bool, bool) override { return false; }

private:
    // The step of the current frame that is next; any other value starts afresh.
    enum Step : int { Start, NameLength, Name, DataLength, Data, EndFlag };

    int state = Start;
    size_t total = 0;            // bytes of the current call's data written in earlier frames
    std::uint32_t frameLength = 0; // data bytes of the frame being written
    bool endFlag = false;        // the frame being written ends the message
    CryptoPP::byte lengthField[4] = {}; // the length field being written, kept for a resumed call
};
