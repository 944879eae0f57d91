// The whole tree written back through the Query console: a tree given entries, nested lists
// included, by lines typed at the console answers "q *" and "q %" with instructions that, typed at
// the console of a fresh tree, make an equal tree.
#include "testsupport/editor/ConsoleTyping.h"
#include "PageSession.h"

#include "ssh2/tallowin/model/SettingsRoot.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using consoletest::TypeLine;

// Entries at every depth of lists, and an id gap.
const std::vector<std::string> kTypedEntries = {
    "proxyProfiles.New.profileName \"Branch\"",
    "proxyProfiles.NewCommit",
    "server.bindings.New.interface 10.0.0.7",
    "server.bindings.New.port 2022",
    "server.bindings.NewCommit",
    "domainOrder.New.domain \"EAST\"",
    "domainOrder.NewCommit",
    "domainOrder.Erase 1",
    "access.winGroups.1.srvSideFwding.s2c.New.listenPort 7022",
    "access.winGroups.1.srvSideFwding.s2c.New.acceptRules.ipRules.New.ipRule.ip 172.16.0.0",
    "access.winGroups.1.srvSideFwding.s2c.New.acceptRules.ipRules.New.ipRule.sigBits 12",
    "access.winGroups.1.srvSideFwding.s2c.New.acceptRules.ipRules.NewCommit",
    "access.winGroups.1.srvSideFwding.s2c.NewCommit",
    "access.virtAccounts.New.virtAccount \"carol\"",
    "access.virtAccounts.New.group \"Virtual Users\"",
    "access.virtAccounts.New.shares.New.remoteDir \"/srv/carol\"",
    "access.virtAccounts.New.shares.NewCommit",
    "access.virtAccounts.NewCommit",
};

std::vector<std::string> LinesOf(const std::string& script)
{
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < script.size();) {
        const std::size_t end = std::min(script.find('\n', start), script.size());
        lines.push_back(script.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

struct Answers {
    std::string full;     // "q *"
    std::string changes;  // "q %"
};

// Types the lines at the console of a main window over the tree; each must run. The tree's answers
// to "q *" and "q %" come back, and the answer to the query.
Answers TypeAtConsole(SettingsRoot& tree, const std::vector<std::string>& lines, const std::string& query,
                      std::string* answer)
{
    Answers answers;
    pagetest::WithPages(tree, {[&](RootWindow& window) {
        for (const std::string& line : lines)
            ASSERT_EQ(TypeLine(window, line), "") << line;
        answers = {TypeLine(window, "q *"), TypeLine(window, "q %")};
        if (answer)
            *answer = TypeLine(window, "q " + query);
    }});
    return answers;
}

class ConsoleWriteBack : public ::testing::TestWithParam<const char*> {};

TEST_P(ConsoleWriteBack, TypedIntoAFreshTreeGivesAnEqualTree)
{
    const auto tree = std::make_unique<SettingsRoot>();  // trees are large: on the heap
    tree->SetDefaults(true);
    std::string script;
    const Answers edited = TypeAtConsole(*tree, kTypedEntries, GetParam(), &script);
    for (const char* nested : {"ip 172.16.0.0", "remoteDir \"/srv/carol\"", "CreateNewWithId 2"})
        ASSERT_NE(edited.full.find(nested), std::string::npos) << nested;

    const auto fresh = std::make_unique<SettingsRoot>();
    fresh->SetDefaults(true);
    const Answers typedBack = TypeAtConsole(*fresh, LinesOf(script), GetParam(), nullptr);
    EXPECT_EQ(typedBack.full, edited.full);
    EXPECT_EQ(typedBack.changes, edited.changes);
}

INSTANTIATE_TEST_SUITE_P(Answers, ConsoleWriteBack, ::testing::Values("*", "%"));

} // namespace
