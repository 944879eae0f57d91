#include "zerrit/engine/TextRules.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace zerrit {
namespace {

// The punctuation entries of the stop list, in table order.
constexpr std::string_view kPunctuation = ".,-:;*'\")(+_&\xBB\xAB!?";

constexpr std::array<std::string_view, 36> kStopWords = {
    "a", "about", "an", "and", "are", "as", "at", "be", "by", "com", "de", "en",
    "for", "from", "how", "I", "in", "is", "it", "la", "of", "on", "or", "that",
    "the", "this", "to", "und", "was", "what", "when", "where", "who", "will", "with", "www",
};

bool IsTrimmedByte(unsigned char c) { return c <= 32 || c == '"' || c == '\'' || c == '='; }

constexpr std::array<bool, 256> MakeStrippedTable()
{
    std::array<bool, 256> stripped{};
    for (const char c : kPunctuation)
        stripped[static_cast<unsigned char>(c)] = c != '+';
    return stripped;
}

// The bytes that StripPunctuation may remove: the punctuation entries of the stop list but "+".
constexpr std::array<bool, 256> kStrippedBytes = MakeStrippedTable();
static_assert(std::none_of(kStrippedBytes.begin() + 'A', kStrippedBytes.begin() + 'Z' + 1, [](bool s) { return s; }) &&
                  std::none_of(kStrippedBytes.begin() + 'a', kStrippedBytes.begin() + 'z' + 1, [](bool s) { return s; }),
              "a word of letters only loses nothing to stripping (the analysis does not strip it)");

constexpr std::array<bool, 256> MakeFirstBytesTable()
{
    std::array<bool, 256> first{};
    for (const char c : kPunctuation)
        first[static_cast<unsigned char>(c)] = true;
    for (const std::string_view word : kStopWords)
        first[static_cast<unsigned char>(word[0])] = true;
    return first;
}

constexpr size_t kLongestStopWord =
    std::max_element(kStopWords.begin(), kStopWords.end(), [](std::string_view a, std::string_view b) {
        return a.size() < b.size();
    })->size();
static_assert(kLongestStopWord == kLongestStopListEntry && kLongestStopWord < 8);

// A text of up to 7 bytes as one number: its bytes, then its length in the top byte.
constexpr std::uint64_t PackShort(std::string_view text)
{
    std::uint64_t packed = std::uint64_t{text.size()} << 56;
    for (size_t i = 0; i < text.size(); ++i)
        packed |= std::uint64_t{static_cast<unsigned char>(text[i])} << (8 * i);
    return packed;
}

// PackShort from two loads of four (or two) bytes that overlap where the text is shorter than eight (four).
static_assert(std::endian::native == std::endian::little, "a load puts the first byte lowest");
std::uint64_t PackShortLoaded(std::string_view text)
{
    const char* const at = text.data();
    const size_t size = text.size();
    std::uint64_t bytes = 0;
    if (size >= 4) {
        std::uint32_t first, last;
        std::memcpy(&first, at, 4);
        std::memcpy(&last, at + size - 4, 4);
        bytes = first | std::uint64_t{last} << (8 * (size - 4));
    } else if (size >= 2) {
        std::uint16_t first, last;
        std::memcpy(&first, at, 2);
        std::memcpy(&last, at + size - 2, 2);
        bytes = first | std::uint64_t{last} << (8 * (size - 2));
    } else if (size == 1) {
        bytes = static_cast<unsigned char>(at[0]);
    }
    return bytes | std::uint64_t{size} << 56;
}

// The stop words packed, in an open-addressing table (linear probing, 0 when empty).
constexpr size_t kStopTableBits = 7;
static_assert(kStopWords.size() * 2 < (size_t{1} << kStopTableBits));
constexpr size_t StopTablePosition(std::uint64_t packed)
{
    return static_cast<size_t>((packed * 0x9E3779B97F4A7C15ull) >> (64 - kStopTableBits));
}
using StopTable = std::array<std::uint64_t, size_t{1} << kStopTableBits>;
constexpr StopTable MakeStopTable()
{
    StopTable table{};
    for (const std::string_view word : kStopWords) {
        size_t i = StopTablePosition(PackShort(word));
        while (table[i] != 0)
            i = (i + 1) % table.size();
        table[i] = PackShort(word);
    }
    return table;
}
constexpr StopTable kStopTable = MakeStopTable();

} // namespace

const std::array<bool, 256> kStopListFirstBytes = MakeFirstBytesTable();

bool IsStopListEntry(std::string_view word)
{
    if (word.size() == 1 && kPunctuation.find(word[0]) != std::string_view::npos)
        return true;
    if (word.size() > kLongestStopWord)
        return false;
    const std::uint64_t packed = PackShortLoaded(word);
    for (size_t i = StopTablePosition(packed); kStopTable[i] != 0; i = (i + 1) % kStopTable.size())
        if (kStopTable[i] == packed)
            return true;
    return false;
}

// Removing the entries one after the other, each with the entity removal in its passes, comes to this: the
// entities go in the first entry's passes, left to right (an "&" with no ";" after it ends them all), and
// then every stripped byte goes; removing a byte never creates an entity.
size_t StripPunctuation(char* word, size_t size)
{
    const std::string_view text(word, size);
    size_t first = 0; // the first byte that may go
    while (first < size && !kStrippedBytes[static_cast<unsigned char>(word[first])])
        ++first;
    if (first == size)
        return size;
    const bool emailLike = text.find('@') != std::string_view::npos && text.find('.') != std::string_view::npos;
    size_t out = first;
    bool entitiesLeft = true;
    for (size_t i = first; i < size; ++i) {
        const char c = word[i];
        if (c == '&' && entitiesLeft) {
            const size_t end = text.find(';', i + 1);
            if (end != std::string_view::npos) {
                i = end;
                continue;
            }
            entitiesLeft = false;
        }
        const bool stripped = kStrippedBytes[static_cast<unsigned char>(c)] && !(c == '.' && emailLike);
        if (!stripped)
            word[out++] = c;
    }
    return out;
}

void StripPunctuation(std::string& word) { word.resize(StripPunctuation(word.data(), word.size())); }

std::string TrimQuotes(std::string_view text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsTrimmedByte(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && IsTrimmedByte(static_cast<unsigned char>(text[end - 1])))
        --end;
    return std::string(text.substr(begin, end - begin));
}

unsigned LastPos(std::string_view search, std::string_view text)
{
    const size_t limit = text.size() % 256;
    for (size_t p = limit; p >= 1; --p)
        if (text.substr(p - 1, search.size()) == search)
            return static_cast<unsigned>(p);
    return 0;
}

size_t FirstPos(std::string_view search, std::string_view text)
{
    const size_t at = text.find(search);
    return at == std::string_view::npos ? 0 : at + 1;
}

} // namespace zerrit
