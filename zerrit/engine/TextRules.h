// Small text rules of the analysis: the stop list, punctuation stripping, quote trimming, LastPos.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace zerrit {

// True for the 53 entries of the stop list (17 punctuation bytes and 36 short words), compared exactly.
bool IsStopListEntry(std::string_view word);
// No longer word is on the stop list.
constexpr size_t kLongestStopListEntry = 5;

// The bytes that some entry of the stop list starts with.
extern const std::array<bool, 256> kStopListFirstBytes;

// False for most words that are not on the stop list, at the cost of one look at their first byte; true
// for every word on it.
inline bool MayBeStopListEntry(std::string_view word)
{
    return word.size() <= kLongestStopListEntry && !word.empty() && kStopListFirstBytes[static_cast<unsigned char>(word[0])];
}

// Removes the punctuation bytes of the stop list and HTML entities ("&" through the first ";" after it).
// "+" always stays; "." stays in an e-mail-like word (one with "@" and "."). One pass over the word.
void StripPunctuation(std::string& word);
// The same on the `size` bytes at word; returns the size left.
size_t StripPunctuation(char* word, size_t size);

// Drops leading and trailing bytes up to 32, '"', '\'' and '='.
std::string TrimQuotes(std::string_view text);

// 1-based position of the last occurrence of `search` in `text` that starts at or before position
// (text length mod 256); 0 when there is none.
unsigned LastPos(std::string_view search, std::string_view text);

// 1-based position of the first occurrence of `search` in `text`, 0 when there is none.
size_t FirstPos(std::string_view search, std::string_view text);

} // namespace zerrit
