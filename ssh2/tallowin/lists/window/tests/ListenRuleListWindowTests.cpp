// The listen rule lists in their pages: Add in a group's list edits an open rule (listening allowed,
// one accept rule for any address), so OK unchanged is refused as equal in order to the group's
// default rule; Add in an account's list edits a plain rule (listening refused, no accept rules),
// which OK commits.
#include "ListWindowSession.h"

#include <gtest/gtest.h>

using namespace listwindowtest;

namespace {

TEST(ListenRuleListWindow, GroupAddsOpenRulesAccountAddsPlainOnes)
{
    WithListPages({[](RootWindow& window) {
        RootWindow& groupEditor = EditFirstEntry(window, Tree(window).m_access.m_winGroups);
        GroupListenRules& groupRules = Tree(window).m_access.m_winGroups.ElementAt(0)->m_listenRules;
        ShowList(groupEditor, groupRules);
        Click(groupRules.m_addButton);
        ASSERT_TRUE(EditorOpen(groupRules));
        EXPECT_FALSE(groupEditor.m_enabled);
        ListenRule& open = *groupRules.PendingElement();
        EXPECT_TRUE(open.m_instr.m_allowListen);
        EXPECT_EQ(open.m_instr.m_acceptRules.m_ipRules.EntryCount(), 1u);
        RootWindow& ruleEditor = EditorOf(groupRules);
        Click(ruleEditor.m_okButton);
        EXPECT_EQ(BalloonText(ruleEditor), kNewEqualInOrderBalloon);
        TypeMember(open.m_portRangeRule, u"portFrom", "22");
        TypeMember(open.m_portRangeRule, u"portTo", "22");
        Click(ruleEditor.m_okButton);
        ASSERT_FALSE(EditorOpen(groupRules));
        EXPECT_TRUE(groupEditor.m_enabled);
        EXPECT_EQ(groupRules.EntryCount(), 2u);
        EXPECT_EQ(RowTexts(groupRules.m_listView, 1), (Row{"0.0.0.0", "0", "22", "22", "true"}));
        Click(groupEditor.m_cancelButton);

        ASSERT_EQ(RunLine(window, u"access.winAccounts.New.winAccount \"alice\""), "");
        ASSERT_EQ(RunLine(window, u"access.winAccounts.NewCommit"), "");
        RootWindow& accountEditor = EditFirstEntry(window, Tree(window).m_access.m_winAccounts);
        AccountListenRules& accountRules = Tree(window).m_access.m_winAccounts.ElementAt(0)->m_listenRules;
        ShowList(accountEditor, accountRules);
        ASSERT_EQ(ListView_GetItemCount(accountRules.m_listView), 0);
        Click(accountRules.m_addButton);
        ASSERT_TRUE(EditorOpen(accountRules));
        ListenRule& plain = *accountRules.PendingElement();
        EXPECT_FALSE(plain.m_instr.m_allowListen);
        EXPECT_EQ(plain.m_instr.m_acceptRules.m_ipRules.EntryCount(), 0u);
        Click(EditorOf(accountRules).m_okButton);
        ASSERT_FALSE(EditorOpen(accountRules));
        EXPECT_EQ(RowTexts(accountRules.m_listView, 0), (Row{"0.0.0.0", "0", "0", "65535", "false"}));
        Click(accountEditor.m_cancelButton);
    }});
}

} // namespace
