/*
 * Turns bytes into pronounceable text, two bytes to a group, carrying a checksum in seed from
 * group to group.
 */
#include "ssh2/tallowin/codec/BubbleBabble.h"

namespace {

constexpr char Vowels[] = "aeiouy";
constexpr char Consonants[] = "bcdfghklmnprstvzx";

} // namespace

std::string BubbleBabbleEncode(const unsigned char* data, std::size_t length)
{
    std::string text = "x";
    unsigned seed = 1;
    const std::size_t rounds = length / 2 + 1;
    for (std::size_t i = 0; i < rounds; ++i) {
        const bool lastRound = i + 1 == rounds;
        // An even length ends in a group holding only the checksum, so empty input gives "xexax":
        // seed 1 picks "e", then "x", then "a".
        if (lastRound && length % 2 == 0) {
            text += Vowels[seed % 6];
            text += Consonants[16];
            text += Vowels[seed / 6];
            break;
        }
        const unsigned first = data[2 * i];
        text += Vowels[(((first >> 6) & 3) + seed) % 6];
        text += Consonants[(first >> 2) & 15];
        text += Vowels[((first & 3) + seed / 6) % 6];
        if (lastRound)
            break;
        const unsigned second = data[2 * i + 1];
        text += Consonants[(second >> 4) & 15];
        text += '-';
        text += Consonants[second & 15];
        // Modulo 36 keeps seed % 6 and seed / 6 both within the six vowels.
        seed = (seed * 5 + first * 7 + second) % 36;
    }
    return text + "x";
}
