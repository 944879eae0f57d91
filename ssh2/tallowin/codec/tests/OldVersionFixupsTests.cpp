// The conversions of older files that stand alone: the log directory of an old log file path and
// the naming of the unnamed proxy profile.
#include "ssh2/tallowin/codec/OldVersionFixups.h"

#include <gtest/gtest.h>

namespace {

TEST(OldVersionFixups, LogDirectoryOfAnOldLogPath)
{
    struct Case {
        std::u16string path;
        std::optional<std::u16string> dir;
    };
    const Case cases[] = {
        {u"C:\\logs\\app.log", u"C:\\logs"},
        {u"C:\\app.log", u"C:\\"},
        {u"\\app.log", u"\\"},
        {u"/app.log", u"/"},
        {u"logs/sub\\app.log", u"logs/sub"},
        {u"D:/x/y.log", u"D:/x"},
        {u"app.log", std::nullopt},
        {u"", std::nullopt},
        {u"C:app.log", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LogDirOfOldLogPath(c.path), c.dir) << std::string(c.path.begin(), c.path.end());
}

void AddProfile(ProxyProfileList& profiles, const char* name)
{
    ProxyProfile* profile = profiles.CreateNew();
    profile->m_profileName = DuDarString(name);
    ASSERT_EQ(profiles.CommitNew(), InsertDone);
}

TEST(OldVersionFixups, TheUnnamedProfileTakesTheFirstFreeDefaultName)
{
    struct Case {
        std::vector<const char*> names;
        const char* chosen;
    };
    const Case cases[] = {
        {{""}, "Default"},
        {{"", "Default"}, "Default0"},
        {{"", "Default", "Default0", "Default2"}, "Default1"},
        {{"Default"}, ""},  // no unnamed profile: nothing to fill in
    };
    for (const Case& c : cases) {
        ProxyProfileList profiles;
        profiles.DeleteAll();
        for (const char* name : c.names)
            AddProfile(profiles, name);
        const EmptyProxyReferenceNames chosen = FallbackProxyProfiles(profiles, SettingsVersion("3.26"));
        EXPECT_STREQ(chosen.connect.c_str(), c.chosen);
        EXPECT_STREQ(chosen.c2s.c_str(), c.chosen);
        EXPECT_EQ(profiles.EntryCount(), c.names.size());
        EXPECT_EQ(profiles.FindByName(DuDarString()), nullptr);
    }
}

// Files of 3.28 fill in both kinds of rules; later files nothing.
TEST(OldVersionFixups, OnlyFilesUpTo328ChooseAFallbackProfile)
{
    ProxyProfileList profiles;  // the one "Default" profile
    AddProfile(profiles, "");
    const EmptyProxyReferenceNames later = FallbackProxyProfiles(profiles, SettingsVersion("3.30"));
    EXPECT_STREQ(later.connect.c_str(), "");
    EXPECT_STREQ(later.c2s.c_str(), "");
    EXPECT_NE(profiles.FindByName(DuDarString()), nullptr);
    const EmptyProxyReferenceNames of328 = FallbackProxyProfiles(profiles, SettingsVersion("3.28"));
    EXPECT_STREQ(of328.connect.c_str(), "Default");
    EXPECT_STREQ(of328.c2s.c_str(), "Default");
}

} // namespace
