// Wildcard masks: the segments a pattern splits into and which names they match.
#include "dravo/console/FileMask.h"

#include "foundation/TextConversion.h"

#include <gtest/gtest.h>

namespace {

// Pins down a wildcard matcher from two sides: how a pattern breaks at its stars into literal
// segments, and what a name yields against the whole pattern. A match gives back text rather than
// a flag, so the tables compare strings and an empty one stands for no match. The last test reuses
// one mask, because an empty pattern switches matching off but leaves the earlier segments in
// place.
widestring W(const char16_t* text) { return widestring(text); }

TEST(FileMaskTest, SegmentsBetweenRunsOfStars)
{
    using Segments = std::deque<widestring>;
    // The text before the first star and after the last keeps its segment even when empty, which
    // records whether an end is anchored. A question mark stays inside its segment.
    const std::pair<const char16_t*, Segments> cases[] = {
        {u"*.txt", Segments{W(u""), W(u".txt")}},
        {u"a*b", Segments{W(u"a"), W(u"b")}},
        {u"a**b", Segments{W(u"a"), W(u"b")}},
        {u"*a*", Segments{W(u""), W(u"a"), W(u"")}},
        {u"*", Segments{W(u""), W(u"")}},
        {u"abc", Segments{W(u"abc")}},
        {u"a?*?b", Segments{W(u"a?"), W(u"?b")}},
    };
    for (const auto& [pattern, segments] : cases) {
        EXPECT_EQ(FileMask::SplitAtStars(W(pattern)), segments) << ToUtf8String(W(pattern));
    }
}

struct MatchCase {
    const char16_t* pattern;
    const char16_t* name;
    bool caseSensitive;
    const char16_t* result; // empty: no match
};

TEST(FileMaskTest, MatchTable)
{
    const MatchCase cases[] = {
        {u"*", u"anything", true, u"anything"},
        {u"*", u"", true, u""},              // an empty name never matches
        {u"a?c", u"abc", true, u"abc"},
        {u"a?c", u"ac", true, u""},
        {u"a?c", u"abbc", true, u""},
        {u"??", u"xy", true, u"xy"},
        {u"??", u"x", true, u""},
        {u"??", u"xyz", true, u""},
        {u"*.txt", u"a.txt", true, u"a.txt"},
        {u"*.txt", u".txt", true, u".txt"},
        {u"*.txt", u"A.TXT", false, u"A.txt"}, // the pattern's own characters come back
        {u"*.txt", u"A.TXT", true, u""},
        {u"ab*ba", u"aba", true, u""},       // the anchored ends may not overlap
        {u"ab*ba", u"abba", true, u"abba"},
        {u"ab*ba", u"abXba", true, u"abXba"},
        {u"a*b*c", u"aXbYc", true, u"aXbYc"},
        {u"a*b*c", u"abc", true, u"abc"},
        {u"a*b*c", u"acb", true, u""},
        {u"a*b*b", u"abb", true, u"abb"},
        {u"a*b*b", u"abXb", true, u"abXb"},
        {u"a*b*b", u"ab", true, u""},
        {u"*x*y*", u"1x2x3y4", true, u"1x2x3y4"},
        {u"*X?*", u"abxqz", false, u"abXqz"},
        {u"name.c", u"name.c", true, u"name.c"},
        {u"name.c", u"NAME.C", false, u"name.c"},
        {u"name.c", u"name.cc", false, u""},
        {u"name.c", u"NAME.C", true, u""},
    };
    for (const MatchCase& c : cases) {
        const FileMask mask(W(c.pattern));
        // With case ignored, letters come from the pattern and wildcard parts from the name:
        // "*X?*" over "abxqz" gives "abXqz".
        EXPECT_EQ(mask.Match(W(c.name), c.caseSensitive), W(c.result))
            << ToUtf8String(W(c.pattern)) << " against " << ToUtf8String(W(c.name));
    }
}

TEST(FileMaskTest, EmptyPatternMatchesEveryName)
{
    // Begins with a real pattern so that leftovers show: "*.c" splits into "" and ".c", the two
    // segments counted below.
    FileMask mask(W(u"*.c"));
    mask.SetPattern(W(u""));
    EXPECT_FALSE(mask.IsActive());
    EXPECT_EQ(mask.Segments().size(), 2u); // left alone
    EXPECT_EQ(mask.Match(W(u"Any Name"), true), W(u"Any Name"));
    // An inactive mask returns the name unchanged, so for an empty name the result looks the same
    // as a failed match.
    EXPECT_EQ(mask.Match(W(u""), true), W(u""));
    mask.SetPattern(W(u"b"));
    EXPECT_EQ(mask.Match(W(u"a"), true), W(u""));
}

} // namespace
