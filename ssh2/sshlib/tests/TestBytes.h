// Helpers shared by the tests: hex text to bytes and back, queue contents, and written bytes.
#pragma once

#include <cryptopp/hex.h>
#include <cryptopp/queue.h>

#include <functional>
#include <string>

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

} // namespace SshTest
