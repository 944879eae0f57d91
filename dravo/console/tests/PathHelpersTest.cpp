// Joining and splitting paths, text lists, trimming and the scoped lock.
#include "dravo/console/PathHelpers.h"

#include "foundation/TextConversion.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Holds the path and list helpers to tables of exact results, and checks the scoped lock with a
// second thread. Joining settles only the separators where the two parts meet, while splitting a
// path works from its end. Narrow text gets a test of its own, since in a double-byte code page a
// byte equal to the backslash may be half a character.
widestring W(const char16_t* text) { return widestring(text); }

struct JoinCase {
    const char16_t* first;
    const char16_t* second;
    const char16_t* joined;
};

TEST(JoinPathTest, OneSeparatorBetweenNonEmptyParts)
{
    const JoinCase cases[] = {
        {u"a", u"b", u"a/b"},
        {u"a/", u"b", u"a/b"},
        {u"a", u"/b", u"a/b"},
        {u"a/", u"/b", u"a/b"},
        {u"a/", u"//b", u"a//b"}, // only one separator of the second part is dropped
        {u"", u"/b", u"/b"},
        {u"a/", u"", u"a/"},
        {u"/", u"/", u"/"},
        {u"", u"", u""},
    };
    for (const JoinCase& c : cases) {
        EXPECT_EQ(JoinPath(W(c.first), W(c.second), u'/'), W(c.joined)) << "slash";
        // The same rows run again with backslashes, so both separators are held to one set of
        // rules.
        std::u16string first(c.first), second(c.second), joined(c.joined);
        for (std::u16string* text : {&first, &second, &joined})
            for (char16_t& ch : *text)
                if (ch == u'/')
                    ch = u'\\';
        EXPECT_EQ(JoinPath(W(first.c_str()), W(second.c_str()), u'\\'), W(joined.c_str())) << "backslash";
    }
}

TEST(JoinPathTest, NarrowTrailByteIsNoSeparator)
{
    // 0x83 0x5C is one Shift-JIS character whose trail byte equals the backslash.
    const cpstring dbcs("dir\x83\x5C", cpstring::UpToZero, 932);
    // The last 0x5C of the directory belongs to a character, so a separator is still added and two
    // 0x5C bytes stand in a row.
    EXPECT_EQ(std::string(JoinPath(dbcs, cpstring("x.dll", cpstring::UpToZero, 932), '\\')), "dir\x83\x5C\\x.dll");
    EXPECT_EQ(std::string(JoinPath(dbcs, cpstring("\\x.dll", cpstring::UpToZero, 932), '\\')), "dir\x83\x5C\\x.dll");

    const cpstring plain("C:\\Windows\\", cpstring::UpToZero, 1252);
    const cpstring joined = JoinPath(plain, cpstring("\\x.dll", cpstring::UpToZero, 1252), '\\');
    EXPECT_EQ(std::string(joined), "C:\\Windows\\x.dll");
    // The parts are tagged 1252, but the result is expected to carry the active ANSI code page.
    EXPECT_EQ(joined.CodePage(), GetACP());
}

TEST(SplitPathTest, SplitsAtLastSeparatorWithSomethingAfterIt)
{
    // One trailing separator is ignored, so "a/b/" gives "a" and "b". In "a//" the first slash is
    // the split point because the second follows it, and the name ends up empty. Text without a
    // separator lands in the parent, not in the name.
    const JoinCase cases[] = {
        // path, parent, name
        {u"a/b", u"a", u"b"},     {u"/a", u"", u"a"},   {u"a", u"a", u""},
        {u"/", u"", u""},         {u"a/b/", u"a", u"b"}, {u"a//", u"a", u""},
        {u"//", u"", u""},        {u"/x/y/z", u"/x/y", u"z"}, {u"", u"", u""},
    };
    for (const JoinCase& c : cases) {
        const PathParts parts = SplitPath(W(c.first), u'/');
        EXPECT_EQ(parts.parent, W(c.second)) << "path " << ToUtf8String(W(c.first));
        EXPECT_EQ(parts.name, W(c.joined)) << "path " << ToUtf8String(W(c.first));
    }
    const PathParts local = SplitPath(W(u"\\x\\y\\"), u'\\');
    EXPECT_EQ(local.parent, W(u"\\x"));
    EXPECT_EQ(local.name, W(u"y"));
}

TEST(SplitListTest, PiecesAndJoinBack)
{
    using List = std::vector<widestring>;
    // Leading and doubled separators give empty pieces, a trailing one does not.
    const std::pair<const char16_t*, List> cases[] = {
        {u"", List{}},
        {u"a/b", List{W(u"a"), W(u"b")}},
        {u"/a", List{W(u""), W(u"a")}},
        {u"a/", List{W(u"a")}},
        {u"a//b", List{W(u"a"), W(u""), W(u"b")}},
        {u"/", List{W(u"")}},
    };
    for (const auto& [text, pieces] : cases) {
        EXPECT_EQ(SplitList(W(text), u'/'), pieces) << ToUtf8String(W(text));
    }
    EXPECT_EQ(JoinList(List{W(u""), W(u"a")}, u'/'), W(u"/a"));
    EXPECT_EQ(JoinList(List{W(u"a")}, u'/'), W(u"a"));
    EXPECT_EQ(JoinList(List{}, u'/'), W(u""));
    EXPECT_EQ(JoinList(SplitList(W(u"/x//y"), u'/'), u'/'), W(u"/x//y"));
    // The round trip loses only the trailing separator, which left no piece behind.
    EXPECT_EQ(JoinList(SplitList(W(u"/x/y/"), u'/'), u'/'), W(u"/x/y"));
}

TEST(TrimWhitespaceTest, EndsOnly)
{
    EXPECT_EQ(TrimWhitespace(W(u"\t a b\n")), W(u"a b"));
    EXPECT_EQ(TrimWhitespace(W(u"   ")), W(u""));
    EXPECT_EQ(TrimWhitespace(std::u16string(u"\r\nx\ty \r")), std::u16string(u"x\ty"));
}

TEST(ScopedLockTest, HoldsSectionUntilDestroyed)
{
    CriticalSection section;
    bool otherEntered = false;
    {
        ScopedLock lock(section);
        // The attempt needs another thread: a critical section lets its owner enter again, so
        // trying from this one would succeed and prove nothing.
        std::thread other([&] { otherEntered = section.TryEnter(); if (otherEntered) section.Leave(); });
        // Joined inside the block, so the attempt is over before the lock is released.
        other.join();
    }
    EXPECT_FALSE(otherEntered);
    std::thread after([&] { otherEntered = section.TryEnter(); if (otherEntered) section.Leave(); });
    after.join();
    EXPECT_TRUE(otherEntered);
}

} // namespace
