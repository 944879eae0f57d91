// The interpreter's value functions: remote path resolution and normalisation, and the shell
// command line buffer.
#include "dravo/interpreter/RemotePath.h"
#include "dravo/interpreter/ShellCommandLine.h"

#include <gtest/gtest.h>

namespace {

TEST(RemotePath, ResolvesAgainstTheCurrentDirectoryAndNormalises)
{
    EXPECT_EQ(ResolveAgainst(u"/home/u", u""), widestring(u"/home/u"));
    EXPECT_EQ(ResolveAgainst(u"/home/u", u"/etc"), widestring(u"/etc"));
    EXPECT_EQ(ResolveAgainst(u"/home/u", u"a/b"), widestring(u"/home/u/a/b"));
    EXPECT_EQ(ResolveAgainst(u"/", u"a"), widestring(u"/a"));
    // A ".." above the root stays at the root: in /a/../.. the first one drops a and the second
    // finds nothing left to drop. A path that does not begin with a slash, the empty one included,
    // comes back unchanged.
    const struct {
        const char16_t* path;
        const char16_t* normal;
    } cases[] = {
        {u"/", u"/"},
        {u"/a//b/./c/", u"/a/b/c"},
        {u"/a/b/../c", u"/a/c"},
        {u"/..", u"/"},
        {u"/../a", u"/a"},
        {u"/a/../..", u"/"},
        {u"relative/../x", u"relative/../x"},
        {u"", u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormalizeAbsolutePath(c.path), widestring(c.normal)) << std::string(c.path, c.path + 0);
}

TEST(ShellCommandLine, IsSizedFromTheConvertedText)
{
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += "\xE2\x82\xAC";
    const std::vector<char> line = ShellCommandLine("cmd.exe /c ", text);
    // The prefix is 11 bytes and 100 three-byte characters make 300, so with the terminating zero
    // the buffer holds 312; a size taken from the character count would be too short.
    ASSERT_EQ(line.size(), 11 + text.size() + 1);
    EXPECT_EQ(std::string(line.data()), "cmd.exe /c " + text);
}

} // namespace
