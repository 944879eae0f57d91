// Wildcard matching over UTF-16 units, as Windows compares names.
#include "kernel/file_wildcard.h"

#include "kernel/path_map.h"

namespace platform {
namespace {

// Matches a name against a pattern by converting both to UTF-16 and walking them together,
// remembering only the latest star. MatchesWildcard tries the whole pattern first and, if that
// fails and it ends in ".*", tries again without those two units.
char16_t FoldCase(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

// Greedy matching that backtracks to the last "*".
bool Matches(std::u16string_view pattern, std::u16string_view name)
{
    constexpr auto npos = std::u16string_view::npos;
    std::size_t p = 0, n = 0, star = npos, starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            star = p++;
            starName = n;
        } else if (p < pattern.size() && (pattern[p] == u'?' || FoldCase(pattern[p]) == FoldCase(name[n]))) {
            ++p;
            ++n;
        } else if (star != npos) {
            // The star takes one more unit and matching resumes behind it: for "*ab" on "aab", b
            // fails at the second a, so the retry starts at n = 1 and succeeds.
            p = star + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // The name is used up, so only stars, which can match nothing, may remain.
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

} // namespace

bool MatchesWildcard(std::string_view pattern, std::string_view name)
{
    std::u16string wildcard = Utf8ToUtf16(pattern);
    std::u16string text = Utf8ToUtf16(name);
    if (Matches(wildcard, text))
        return true;
    std::u16string_view view = wildcard;
    // This lets "read.*" match "read", which has no dot.
    return view.size() >= 2 && view.substr(view.size() - 2) == u".*" && Matches(view.substr(0, view.size() - 2), text);
}

} // namespace platform
