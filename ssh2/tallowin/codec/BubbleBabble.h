// The Bubble Babble encoding of a digest: five-letter groups of vowels ("aeiouy") and consonants
// ("bcdfghklmnprstvzx") joined by "-", with a running checksum (seed 1) and "x" at both ends.
#pragma once

#include <cstddef>
#include <string>

std::string BubbleBabbleEncode(const unsigned char* data, std::size_t length);
