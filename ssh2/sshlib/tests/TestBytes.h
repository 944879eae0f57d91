// Helpers shared by the tests: hex text to bytes and back, queue contents, written bytes, and a
// transformation's output over calls of uneven lengths.
#pragma once

#include <cryptopp/hex.h>
#include <cryptopp/queue.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace SshTest {

inline std::string Bytes(const std::string& hex)
{
    std::string bytes;
    CryptoPP::StringSource(hex, true, new CryptoPP::HexDecoder(new CryptoPP::StringSink(bytes)));
    return bytes;
}

inline std::string Hex(const std::string& bytes)
{
    std::string hex;
    CryptoPP::StringSource(bytes, true, new CryptoPP::HexEncoder(new CryptoPP::StringSink(hex), false));
    return hex;
}

inline std::string Drain(CryptoPP::BufferedTransformation& queue)
{
    std::string bytes(static_cast<size_t>(queue.MaxRetrievable()), '\0');
    queue.Get(reinterpret_cast<CryptoPP::byte*>(bytes.data()), bytes.size());
    return bytes;
}

inline CryptoPP::ByteQueue QueueOf(const std::string& bytes)
{
    CryptoPP::ByteQueue queue;
    queue.Put(reinterpret_cast<const CryptoPP::byte*>(bytes.data()), bytes.size());
    return queue;
}

// The bytes that write puts out.
inline std::string Encoded(const std::function<void(CryptoPP::BufferedTransformation&)>& write)
{
    std::string bytes;
    CryptoPP::StringSink sink(bytes);
    write(sink);
    return bytes;
}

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
