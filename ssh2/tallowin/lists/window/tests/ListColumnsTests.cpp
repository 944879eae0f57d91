// The columns of the list pages of the settings' lists: one per member of the element in member
// order, headed by its caption; nested records add their members, nested lists and passwords none.
#include "ssh2/tallowin/lists/window/ListRows.h"
#include "ssh2/tallowin/model/SettingsRoot.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Captions = std::vector<std::string>;

Captions ColumnCaptions(SortedListEvaluatorBase& list)
{
    ColumnTexts paths, captions;
    ListRows::CollectColumns(list, paths, captions);
    list.DiscardNew();
    return captions;
}

TEST(ListColumns, EachListShowsItsElementsMembers)
{
    const auto tree = std::make_unique<SettingsRoot>();
    Group& group = *tree->m_access.m_winGroups.ElementAt(0);
    struct Case {
        SortedListEvaluatorBase* list;
        Captions captions;  // the first ones, in order
    };
    const Case cases[] = {
        {&tree->m_server.m_bindings, {"Listening interface", "Listening port"}},
        {&tree->m_proxyProfiles,
         {"Profile name", "Proxy type", "Proxy host", "Proxy port", "Resolve locally", "Proxy username"}},
        {&group.m_srvSideFwding.m_c2s,
         {"Listening interface", "Listening port", "Target host", "Target port", "Proxy profile"}},
        // the accept rules are lists: no columns
        {&group.m_srvSideFwding.m_s2c, {"Listening interface", "Listening port", "Target host", "Target port"}},
        {&group.m_shares, {"Local drive", "Must use this drive", "Remote directory", "Specify credentials", "Username"}},
        {&group.m_connectRules.m_ipRules,
         {"IP address", "Significant bits", "Port from", "Port to", "Allow connect", "Target host", "Target port",
          "Proxy profile"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ColumnCaptions(*c.list), c.captions) << c.captions.front() << ", " << c.captions.back();
    const Captions virtualAccounts = ColumnCaptions(tree->m_access.m_virtAccounts);
    ASSERT_GE(virtualAccounts.size(), 2u);
    EXPECT_EQ(Captions(virtualAccounts.begin(), virtualAccounts.begin() + 2),
              (Captions{"Virtual account name", "Virtual group"}));
    const Captions windowsAccounts = ColumnCaptions(tree->m_access.m_winAccounts);
    ASSERT_GE(windowsAccounts.size(), 2u);
    EXPECT_EQ(Captions(windowsAccounts.begin(), windowsAccounts.begin() + 2),
              (Captions{"Windows account domain", "Windows account name"}));
}

} // namespace
