// Bytes as tests write and print them: hex digit pairs to bytes and back, a byte queue's contents, and
// wide texts as UTF-8 so that assertions print readable texts.
#pragma once

#include <cryptopp/queue.h>

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// The bytes of hex digit pairs (either case); blanks and line breaks between the digits are skipped.
// Throws std::invalid_argument on any other character and on an odd number of digits.
std::string HexToBytes(std::string_view hex);
// The same bytes in a vector.
std::vector<unsigned char> HexToByteVector(std::string_view hex);

// The bytes as lower-case hex digit pairs without separators.
std::string BytesToHex(std::string_view bytes);
std::string BytesToHex(std::span<const unsigned char> bytes);

// A queue holding the bytes.
CryptoPP::ByteQueue QueueOf(std::string_view bytes);
// Takes every byte the queue holds.
std::string Drain(CryptoPP::BufferedTransformation& queue);

// The UTF-16 text as UTF-8, by the codec's rules (a lone surrogate is written as its own value).
std::string ToUtf8(std::u16string_view text);

} // namespace testsupport
