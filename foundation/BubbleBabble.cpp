/*
 * Turns a byte stream into Bubble Babble letters and passes them to the attached transformation.
 * Put2 pairs up the bytes, keeping an odd one in m_first until the next call, and folds each
 * complete pair into m_seed, which shifts the vowels that follow. The message end writes the
 * closing group and resets the state, so the same encoder can take another message.
 */
#include "foundation/BubbleBabble.h"

namespace {

constexpr char Vowels[] = "aeiouy";
constexpr char Consonants[] = "bcdfghklmnprstvzx";

// The three letters of a byte that begins a group.
void AppendFirstByte(std::string& text, unsigned byte, unsigned seed)
{
    // The seed stays in 0 to 35, so seed % 6 and seed / 6 are both valid vowel shifts.
    text += Vowels[(((byte >> 6) & 3) + seed) % 6];
    text += Consonants[(byte >> 2) & 15];
    text += Vowels[((byte & 3) + seed / 6) % 6];
}

} // namespace

BubbleBabbleEncoder::BubbleBabbleEncoder(CryptoPP::BufferedTransformation* attachment)
{
    Detach(attachment);
}

size_t BubbleBabbleEncoder::Put2(const CryptoPP::byte* inString, size_t length, int messageEnd, bool blocking)
{
    std::string letters;
    if (!m_started) {
        letters = "x";
        m_started = true;
    }
    for (size_t i = 0; i < length; ++i) {
        if (!m_pending) {
            m_first = inString[i];
            m_pending = true;
            continue;
        }
        const unsigned second = inString[i];
        AppendFirstByte(letters, m_first, m_seed);
        letters += Consonants[(second >> 4) & 15];
        letters += '-';
        letters += Consonants[second & 15];
        // For the bytes 0x31 and 0x32 with seed 1: 5 + 343 + 50 = 398, and 398 % 36 = 2.
        m_seed = (m_seed * 5 + m_first * 7 + second) % 36;
        m_pending = false;
    }
    if (messageEnd) {
        if (m_pending) {
            AppendFirstByte(letters, m_first, m_seed);
        } else {
            // With no byte left over, the last group carries only the checksum; empty input gives
            // "xexax".
            letters += Vowels[m_seed % 6];
            letters += Consonants[16];
            letters += Vowels[m_seed / 6];
        }
        letters += 'x';
        m_started = m_pending = false;
        m_seed = 1;
    }
    Emit(letters, messageEnd, blocking);
    // Zero tells the caller that no input bytes are left unprocessed.
    return 0;
}

void BubbleBabbleEncoder::Emit(const std::string& letters, int messageEnd, bool blocking)
{
    AttachedTransformation()->Put2(reinterpret_cast<const CryptoPP::byte*>(letters.data()), letters.size(),
                                   messageEnd, blocking);
}

std::string BubbleBabbleEncode(const unsigned char* data, std::size_t length)
{
    std::string text;
    // The encoder owns the sink and deletes it; the sink appends to text, which must therefore
    // outlive the encoder.
    BubbleBabbleEncoder encoder(new CryptoPP::StringSink(text));
    encoder.Put(data, length);
    encoder.MessageEnd();
    return text;
}
