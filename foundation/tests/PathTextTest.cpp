// Joining and splitting paths, and text lists.
#include "foundation/PathText.h"

#include "foundation/TextConversion.h"

#include <gtest/gtest.h>

namespace {

// Checks the joining and splitting of paths and lists, mostly with tables of literal texts that
// PathW turns into widestring. The separator is an argument of the functions under test, so the
// tables are written with slashes and some checks are repeated with backslashes. Splitting and
// joining are also run one after the other to show which texts come back unchanged.
widestring PathW(const char16_t* text) { return widestring(text); }

// SplitPath's table uses the same struct with another meaning: path, parent and name.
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
        EXPECT_EQ(JoinPath(PathW(c.first), PathW(c.second), u'/'), PathW(c.joined)) << "slash";
        // The same row is run again with every slash in all three texts turned into a backslash,
        // so "a/" and "/b" also check "a\" and "\b" giving "a\b".
        std::u16string first(c.first), second(c.second), joined(c.joined);
        for (std::u16string* text : {&first, &second, &joined})
            for (char16_t& ch : *text)
                if (ch == u'/')
                    ch = u'\\';
        EXPECT_EQ(JoinPath(PathW(first.c_str()), PathW(second.c_str()), u'\\'), PathW(joined.c_str())) << "backslash";
    }
}

TEST(JoinPathTest, NarrowTrailByteIsNoSeparator)
{
    // 0x83 0x5C is one Shift-JIS character whose trail byte equals the backslash.
    const cpstring dbcs("dir\x83\x5C", cpstring::UpToZero, 932);
    // The last byte of dbcs belongs to a character, so a separator must still be added. A plain
    // byte comparison would take it for one and leave it out.
    EXPECT_EQ(std::string(JoinPath(dbcs, cpstring("x.dll", cpstring::UpToZero, 932), '\\')), "dir\x83\x5C\\x.dll");
    EXPECT_EQ(std::string(JoinPath(dbcs, cpstring("\\x.dll", cpstring::UpToZero, 932), '\\')), "dir\x83\x5C\\x.dll");

    const cpstring plain("C:\\Windows\\", cpstring::UpToZero, 1252);
    // Here the last byte is a real separator, so one of the two that meet is dropped.
    const cpstring joined = JoinPath(plain, cpstring("\\x.dll", cpstring::UpToZero, 1252), '\\');
    EXPECT_EQ(std::string(joined), "C:\\Windows\\x.dll");
    // The result carries the process's ANSI code page, not one copied from the parts.
    EXPECT_EQ(joined.CodePage(), GetACP());
}

TEST(SplitPathTest, SplitsAtLastSeparatorWithSomethingAfterIt)
{
    // In "a/b/" the last slash has nothing after it, so the split is at the first one and the name
    // loses its trailing slash. A path without a separator, such as "a", is all parent and has an
    // empty name.
    const JoinCase cases[] = {
        // path, parent, name
        {u"a/b", u"a", u"b"},     {u"/a", u"", u"a"},   {u"a", u"a", u""},
        {u"/", u"", u""},         {u"a/b/", u"a", u"b"}, {u"a//", u"a", u""},
        {u"//", u"", u""},        {u"/x/y/z", u"/x/y", u"z"}, {u"", u"", u""},
    };
    for (const JoinCase& c : cases) {
        const PathParts parts = SplitPath(PathW(c.first), u'/');
        EXPECT_EQ(parts.parent, PathW(c.second)) << "path " << ToUtf8String(PathW(c.first));
        EXPECT_EQ(parts.name, PathW(c.joined)) << "path " << ToUtf8String(PathW(c.first));
    }
    const PathParts local = SplitPath(PathW(u"\\x\\y\\"), u'\\');
    EXPECT_EQ(local.parent, PathW(u"\\x"));
    EXPECT_EQ(local.name, PathW(u"y"));
}

TEST(SplitListTest, PiecesAndJoinBack)
{
    using List = std::vector<widestring>;
    // A separator ends a piece and does not open another at the end of the text: "a/" is one piece
    // and "/" is one empty piece, while empty text has none.
    const std::pair<const char16_t*, List> cases[] = {
        {u"", List{}},
        {u"a/b", List{PathW(u"a"), PathW(u"b")}},
        {u"/a", List{PathW(u""), PathW(u"a")}},
        {u"a/", List{PathW(u"a")}},
        {u"a//b", List{PathW(u"a"), PathW(u""), PathW(u"b")}},
        {u"/", List{PathW(u"")}},
    };
    for (const auto& [text, pieces] : cases) {
        EXPECT_EQ(SplitList(PathW(text), u'/'), pieces) << ToUtf8String(PathW(text));
    }
    EXPECT_EQ(JoinList(List{PathW(u""), PathW(u"a")}, u'/'), PathW(u"/a"));
    EXPECT_EQ(JoinList(List{PathW(u"a")}, u'/'), PathW(u"a"));
    EXPECT_EQ(JoinList(List{}, u'/'), PathW(u""));
    EXPECT_EQ(JoinList(SplitList(PathW(u"/x//y"), u'/'), u'/'), PathW(u"/x//y"));
    // A trailing separator is lost on the way: "/x/y/" splits into "", "x" and "y", which join to
    // "/x/y".
    EXPECT_EQ(JoinList(SplitList(PathW(u"/x/y/"), u'/'), u'/'), PathW(u"/x/y"));
}

} // namespace
