// The inline decoder of characters below U+10000 agrees with the one decoder on every short sequence.
#include "codec/Utf8.h"

#include <gtest/gtest.h>

namespace {

// Every lead and second byte, with third bytes at the edges of the continuation ranges, cut at
// each length: the inline decoder takes exactly the well-formed sequences the decoder completes
// below U+10000, with the same code point, and leaves everything else to it.
TEST(Utf8Bmp, AgreesWithTheDecoderOnEveryShortSequence)
{
    constexpr unsigned char kThirds[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xF4, 0xFF};
    size_t taken = 0;
    for (unsigned lead = 0; lead < 256; ++lead)
        for (unsigned second = 0; second < 256; ++second)
            for (const unsigned char third : kThirds)
                for (size_t count = 1; count <= 3; ++count) {
                    const unsigned char bytes[] = {static_cast<unsigned char>(lead), static_cast<unsigned char>(second),
                                                   third};
                    const codec::Utf8Char decoded = codec::DecodeUtf8Char(bytes, count);
                    const bool bmp = decoded.status == codec::Utf8Status::Complete && decoded.codePoint < 0x10000;
                    char32_t codePoint = 0;
                    const size_t length = codec::DecodeBmpUtf8Char(bytes, count, codePoint);
                    ASSERT_EQ(length, bmp ? decoded.length : 0)
                        << std::hex << lead << ' ' << second << ' ' << unsigned{third} << " count " << count;
                    if (length != 0) {
                        ASSERT_EQ(codePoint, decoded.codePoint) << std::hex << lead << ' ' << second;
                    }
                    taken += length != 0;
                }
    EXPECT_GT(taken, 0u);
    char32_t untouched = 'x';
    EXPECT_EQ(codec::DecodeBmpUtf8Char(nullptr, 0, untouched), 0u) << "no bytes";
    EXPECT_EQ(untouched, U'x');
}

} // namespace
