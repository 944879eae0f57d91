// The help texts by subject and SFTP version.
#include "dravo/startup/UsageTexts.h"
#include "foundation/TextConversion.h"

#include <gtest/gtest.h>

namespace {

// Each case goes through this helper, so the expected values can be written as plain narrow
// literals.
std::string Text(const char16_t* subject, uint32_t version) { return ToUtf8String(UsageText(widestring(subject), version)); }

// When the text has no newline, find returns npos and substr yields the whole text, so a mismatch
// then shows everything.
std::string FirstLine(const char16_t* subject, uint32_t version)
{
    const std::string text = Text(subject, version);
    return text.substr(0, text.find('\n'));
}

TEST(UsageTextsTest, SubjectsAndVersions)
{
    // Version 3 offers the -b | -lf choice for get, and version 4 drops it.
    EXPECT_EQ(FirstLine(u"get", 3), "USAGE: get remote-path [local-path] [-bg | -fg] [-s] [-o] [-r] [-b | -lf]");
    EXPECT_EQ(FirstLine(u"get", 4), "USAGE: get remote-path [local-path] [-bg | -fg] [-s] [-o] [-r]");
    EXPECT_EQ(FirstLine(u"put", 4), "USAGE: put local-path [remote-path] [-bg | -fg] [-s] [-o] [-r]");
    EXPECT_NE(Text(u"get", 4), Text(u"put", 4));
    // Version 3 takes a numeric id here, while version 4 takes a name with an optional group.
    EXPECT_EQ(FirstLine(u"chown", 3), "USAGE: chown owner-id remote-path [-s]");
    EXPECT_EQ(FirstLine(u"chown", 4), "USAGE: chown owner[.group] remote-path [-s]");
    EXPECT_EQ(FirstLine(u"chgrp", 3), "USAGE: chgrp group-id remote-path [-s]");
    EXPECT_EQ(FirstLine(u"chgrp", 5), "USAGE: chgrp group remote-path [-s]");
    EXPECT_EQ(FirstLine(u"type", 4), "USAGE: type [b | lf | std | t]");
    EXPECT_EQ(Text(u"!", 3), Text(u"!command", 3));
    EXPECT_EQ(Text(u"quit", 3), Text(u"exit", 3));
    // The whole text is compared here, so the closing newline is checked too.
    EXPECT_EQ(Text(u"cd", 3), "USAGE: cd [remote-path]\nDESCRIPTION: Change remote directory to 'remote-path' or home directory.\n");
}

TEST(UsageTextsTest, AnyOtherWordGivesTheOverview)
{
    // One letter more than "get", so a look-up that accepted prefixes would fail here.
    const std::string overview = Text(u"gett", 3);
    EXPECT_EQ(overview, Text(u"", 4));
    // rfind with position 0 can match only at the very start, so this is a prefix check.
    EXPECT_EQ(overview.rfind("Available commands:\nmkdir, md      Create remote directory\n", 0), 0u);
    EXPECT_NE(overview.find("exit, quit     Exit SFTP client\n\nType 'help <command>' for more information about a "
                            "particular command.\n"),
              std::string::npos);
}

} // namespace
