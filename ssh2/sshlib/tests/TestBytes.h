// Helpers shared by the tests: hex text to bytes and back and queue contents (testsupport/Bytes.h),
// written bytes, the messages a decoder delivers, and a transformation's output over calls of
// uneven lengths.
#pragma once

#include "testsupport/Bytes.h"

#include <cryptopp/filters.h>
#include <cryptopp/queue.h>
#include <cryptopp/simple.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace SshTest {

using testsupport::BytesToHex;
using testsupport::Drain;
using testsupport::HexToBytes;
using testsupport::QueueOf;

// The bytes that write puts out.
inline std::string Encoded(const std::function<void(CryptoPP::BufferedTransformation&)>& write)
{
    std::string bytes;
    CryptoPP::StringSink sink(bytes);
    write(sink);
    return bytes;
}

// Collects each message a packet decoder delivers, handing it to the optional receiver as it comes.
class MessageRecorder : public CryptoPP::Bufferless<CryptoPP::Sink> {
public:
    size_t Put2(const CryptoPP::byte* data, size_t length, int messageEnd, bool) override
    {
        m_current.append(reinterpret_cast<const char*>(data), length);
        if (messageEnd) {
            messages.push_back(m_current);
            m_current.clear();
            if (receiver)
                receiver(messages.back());
        }
        return 0;
    }
    // The first message not taken yet; a failure when none is left.
    std::string Take()
    {
        EXPECT_FALSE(messages.empty());
        if (messages.empty())
            return {};
        std::string message = messages.front();
        messages.erase(messages.begin());
        return message;
    }

    std::vector<std::string> messages; // delivered and not taken
    std::function<void(const std::string&)> receiver;

private:
    std::string m_current;
};

// What the transformation puts out for input fed in calls of the given block counts, taken in turn
// and repeated until the input is used up, alternately in place and not: one chain across calls.
inline std::vector<CryptoPP::byte> ProcessInCalls(CryptoPP::StreamTransformation& transform,
                                                  const std::vector<CryptoPP::byte>& input, size_t blockSize,
                                                  std::initializer_list<size_t> blockCounts)
{
    std::vector<CryptoPP::byte> output = input;
    size_t offset = 0;
    bool inPlace = true;
    for (auto count = blockCounts.begin(); offset < input.size(); inPlace = !inPlace) {
        const size_t length = std::min(*count * blockSize, input.size() - offset);
        transform.ProcessData(output.data() + offset, (inPlace ? output.data() : input.data()) + offset, length);
        offset += length;
        if (++count == blockCounts.end())
            count = blockCounts.begin();
    }
    return output;
}

} // namespace SshTest
