#include "zerrit/engine/TextRules.h"

#include <algorithm>
#include <array>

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

// The bytes that StripPunctuation removes: the punctuation entries but "+" ("." stays in e-mail-like words).
constexpr std::array<bool, 256> MakeStrippedTable()
{
    std::array<bool, 256> stripped{};
    for (const char c : kPunctuation)
        stripped[static_cast<unsigned char>(c)] = c != '+';
    return stripped;
}
constexpr std::array<bool, 256> kStripped = MakeStrippedTable();

constexpr size_t kLongestStopWord =
    std::max_element(kStopWords.begin(), kStopWords.end(), [](std::string_view a, std::string_view b) {
        return a.size() < b.size();
    })->size();

} // namespace

bool IsStopListEntry(std::string_view word)
{
    if (word.size() == 1 && kPunctuation.find(word[0]) != std::string_view::npos)
        return true;
    return word.size() <= kLongestStopWord && std::find(kStopWords.begin(), kStopWords.end(), word) != kStopWords.end();
}

// Removing the entries one after the other, each with the entity removal in its passes, comes to this: the
// entities go in the first entry's passes, left to right (an "&" with no ";" after it ends them all), and
// then every stripped byte goes; removing a byte never creates an entity.
void StripPunctuation(std::string& word)
{
    const bool emailLike = word.find('@') != std::string::npos && word.find('.') != std::string::npos;
    size_t out = 0;
    bool entitiesLeft = true;
    for (size_t i = 0; i < word.size(); ++i) {
        const char c = word[i];
        if (c == '&' && entitiesLeft) {
            const size_t end = word.find(';', i + 1);
            if (end != std::string::npos) {
                i = end;
                continue;
            }
            entitiesLeft = false;
        }
        const bool stripped = kStripped[static_cast<unsigned char>(c)] && !(c == '.' && emailLike);
        if (!stripped)
            word[out++] = c;
    }
    word.resize(out);
}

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
