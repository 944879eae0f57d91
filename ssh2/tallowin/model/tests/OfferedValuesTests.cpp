// Members whose value list only offers values take, from an instruction, every value their page
// control can store, so that a tree holding such a value answers "*" and "%" with instructions that
// type back into a fresh tree: a new forwarding rule's empty proxy profile, profile names with
// spaces, quotes and backslashes, a share's lower-case or longer drive text, a connect rule whose
// profile was erased, and virtual accounts left without a group or naming an erased one.
#include "ModelTestSupport.h"

#include "ssh2/tallowin/evaluator/ValueSyntax.h"
#include "ssh2/tallowin/model/SettingsRoot.h"

#include <cctype>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace modeltest;

namespace {

const std::u16string kC2S = u"access.winGroups.1.srvSideFwding.c2s.";

struct Case {
    const char* name;
    std::vector<std::u16string> lines;  // run on a new tree
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

// A profile of that name, and a new forwarding rule that names it.
Case ProfileNamed(const char* name, const std::u16string& profile)
{
    const std::u16string quoted = QuoteWideString(profile);
    return {name,
            {u"proxyProfiles.New.profileName " + quoted, u"proxyProfiles.NewCommit",
             kC2S + u"New.proxyProfile " + quoted, kC2S + u"NewCommit"}};
}

Case ShareOnDrive(const char* name, const std::u16string& drive)
{
    const std::u16string shares = u"access.winGroups.1.shares.";
    return {name,
            {shares + u"New.localDrive " + QuoteWideString(drive), shares + u"New.remoteDir \"docs\"",
             shares + u"NewCommit"}};
}

const Case kCases[] = {
    {"new forwarding rule, empty profile", {kC2S + u"NewCommit"}},
    ProfileNamed("profile of one space", u" "),
    ProfileNamed("profile with inner and outer spaces", u"  two  words "),
    ProfileNamed("profile with quotes", u"say \"hi\""),
    ProfileNamed("profile with backslashes before quotes", u"C:\\proxy \\\"x\\\""),
    {"forwarding rule whose profile was erased",
     {u"proxyProfiles.New.profileName \"Gone\"", u"proxyProfiles.NewCommit", kC2S + u"New.proxyProfile \"Gone\"",
      kC2S + u"NewCommit", u"proxyProfiles.Erase 2"}},
    {"connect rule whose profile was erased",
     {u"proxyProfiles.New.profileName \"Gone\"", u"proxyProfiles.NewCommit",
      u"access.winGroups.1.connectRules.ipRules.1.instr.proxyProfile \"Gone\"",
      u"proxyProfiles.Erase 2"}},
    {"virtual account left without a group",
     {u"access.virtAccounts.New.virtAccount \"ann\"", u"access.virtAccounts.NewCommit"}},
    {"virtual account whose group was erased",
     {u"access.virtGroups.New.group \"Gone\"", u"access.virtGroups.NewCommit",
      u"access.virtAccounts.New.virtAccount \"ann\"", u"access.virtAccounts.New.group \"Gone\"",
      u"access.virtAccounts.NewCommit", u"access.virtGroups.Erase 2"}},
    ShareOnDrive("share on a lower-case drive", u"h:"),
    ShareOnDrive("share on a drive text longer than a letter", u"C:x"),
};

class OfferedValues : public ::testing::TestWithParam<Case> {};

TEST_P(OfferedValues, TreeTypesBackEqual)
{
    const auto tree = std::make_unique<SettingsRoot>();
    Console console(*tree);
    for (const std::u16string& line : GetParam().lines)
        ASSERT_EQ(console.Run(line), "") << ToUtf8(line);
    const std::string full = console.Query(u"*");
    for (const char16_t* verb : {u"*", u"%"}) {
        const auto fresh = std::make_unique<SettingsRoot>();
        Console freshConsole(*fresh);
        TypeBack(freshConsole, console.Query(verb));
        EXPECT_EQ(freshConsole.Query(u"*"), full) << ToUtf8(verb);
    }
}

INSTANTIATE_TEST_SUITE_P(Values, OfferedValues, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name;
                             for (char c : std::string(info.param.name))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

} // namespace
