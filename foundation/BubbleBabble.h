// The Bubble Babble encoding of a digest: five-letter groups of vowels ("aeiouy") and consonants
// ("bcdfghklmnprstvzx") joined by "-", with a running checksum (seed 1) and "x" at both ends.
#pragma once

#include <cryptopp/filters.h>
#include <cryptopp/simple.h>

#include <cstddef>
#include <string>

// A filter that writes the letters of each byte pair as soon as the pair is complete, and the
// closing letters at the message end; the text is the same however the bytes are split.
class BubbleBabbleEncoder : public CryptoPP::Bufferless<CryptoPP::Filter> {
public:
    explicit BubbleBabbleEncoder(CryptoPP::BufferedTransformation* attachment = nullptr);

    size_t Put2(const CryptoPP::byte* inString, size_t length, int messageEnd, bool blocking) override;

private:
    void Emit(const std::string& letters, int messageEnd, bool blocking);

    bool m_started = false;
    bool m_pending = false;  // a first byte waits for its pair
    unsigned m_first = 0;
    unsigned m_seed = 1;
};

std::string BubbleBabbleEncode(const unsigned char* data, std::size_t length);
