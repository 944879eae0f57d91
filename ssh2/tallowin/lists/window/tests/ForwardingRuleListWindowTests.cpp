// The server-side forwarding lists in their pages: a new client-to-server rule needs its proxy profile,
// which offers the names of the profiles, and is committed with its empty target host (only saving
// refuses that); a server-to-client rule's editor edits its accept rules in their own list pages, and
// Cancel gives the rule its accept rules back.
#include "ListWindowSession.h"

#include "ssh2/tallowin/evaluator/MemberMapEvaluator.h"
#include "ssh2/tallowin/evaluator/ValueSyntax.h"

#include <gtest/gtest.h>

using namespace listwindowtest;

namespace {

// Reads the items in the order the combo box holds them. A failed count is CB_ERR, which is -1, so
// the loop does not run and the result is empty.
std::vector<std::string> ComboItems(HWND combo)
{
    std::vector<std::string> items;
    const LRESULT count = SendMessageA(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        // CB_GETLBTEXT is given no buffer size, so the items must stay shorter than 256 bytes.
        char text[256] = {};
        SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        items.push_back(text);
    }
    return items;
}

TEST(ForwardingRuleListWindow, NewClientToServerRuleNeedsAProfileOfThoseOffered)
{
    WithListPages({[](RootWindow& window) {
        // The profile is committed before any editor opens, so that the combo box has a name to
        // offer besides Default.
        ASSERT_EQ(RunLine(window, u"proxyProfiles.New.profileName \"Office\""), "");
        ASSERT_EQ(RunLine(window, u"proxyProfiles.NewCommit"), "");
        RootWindow& groupEditor = EditFirstEntry(window, Tree(window).m_access.m_winGroups);
        RuleList<SrvSideC2SRule>& rules = Tree(window).m_access.m_winGroups.ElementAt(0)->m_srvSideFwding.m_c2s;
        // The rules' page lies in the group's editor, not in the main window, so that editor is
        // passed as the window. The rule's editor then opens as a third level.
        ShowList(groupEditor, rules);
        Click(rules.m_addButton);
        ASSERT_TRUE(EditorOpen(rules));
        SrvSideC2SRule& rule = *rules.PendingElement();
        HWND profile = rule.GetMemberMap().Find(u"proxyProfile")->m_control;
        ASSERT_TRUE(profile);
        // Sends the parent the notification it gets when a user opens the drop-down list; the
        // items are read after it.
        SendMessageA(GetParent(profile), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(profile), CBN_DROPDOWN),
                     reinterpret_cast<LPARAM>(profile));
        EXPECT_EQ(ComboItems(profile), (std::vector<std::string>{"Default", "Office"}));

        Click(EditorOf(rules).m_okButton);
        ASSERT_TRUE(EditorOpen(rules));
        EXPECT_EQ(BalloonText(EditorOf(rules)), "This field cannot be left empty (Proxy profile)");
        // The refused rule is still pending: it is not counted as an entry until OK succeeds.
        EXPECT_EQ(rules.EntryCount(), 0u);
        TypeMember(rule, u"proxyProfile", "Office");
        Click(EditorOf(rules).m_okButton);
        ASSERT_FALSE(EditorOpen(rules)) << BalloonText(EditorOf(rules));
        EXPECT_EQ(rules.EntryCount(), 1u);
        // Only the profile was typed; the other cells are what a new rule starts with, among them
        // the empty target host that OK let through.
        EXPECT_EQ(RowTexts(rules.m_listView, 0), (Row{"0.0.0.0", "999", "", "999", "Office"}));
        const std::u16string added = u"access.winGroups.1.srvSideFwding.c2s." + DecimalText(rules.EntryIdAt(0));
        EXPECT_EQ(Query(window, added + u".proxyProfile"), "Office");
        EXPECT_EQ(Query(window, added + u".targetHost"), "");
        // The group's editor is still open around the rule list and has to be closed before the
        // window goes.
        Click(groupEditor.m_cancelButton);
    }});
}

TEST(ForwardingRuleListWindow, ServerToClientEditorEditsTheAcceptRulesAndCancelRestoresThem)
{
    WithListPages({[](RootWindow& window) {
        const std::u16string s2c = u"access.winGroups.1.srvSideFwding.s2c.";
        // These lines fill a pending rule. Its accept rule has a commit of its own, which must
        // come before the rule's NewCommit, since the path through New leads to the pending rule
        // only until then.
        ASSERT_EQ(RunLine(window, s2c + u"New.listenPort 9022"), "");
        ASSERT_EQ(RunLine(window, s2c + u"New.acceptRules.ipRules.New.ipRule.ip 10.0.0.0"), "");
        ASSERT_EQ(RunLine(window, s2c + u"New.acceptRules.ipRules.New.ipRule.sigBits 8"), "");
        ASSERT_EQ(RunLine(window, s2c + u"New.acceptRules.ipRules.NewCommit"), "");
        ASSERT_EQ(RunLine(window, s2c + u"NewCommit"), "");
        RootWindow& groupEditor = EditFirstEntry(window, Tree(window).m_access.m_winGroups);
        RuleList<SrvSideS2CRule>& rules = Tree(window).m_access.m_winGroups.ElementAt(0)->m_srvSideFwding.m_s2c;
        ShowList(groupEditor, rules);
        EditRow(rules, 0);
        RootWindow& ruleEditor = EditorOf(rules);
        RuleList<IpAcceptRule>& acceptRules = rules.ElementAt(0)->m_acceptRules.m_ipRules;
        // A tree item shows that the accept rules have a page of their own in the rule's editor,
        // which ShowList needs.
        ASSERT_TRUE(acceptRules.m_treeItem);
        ShowList(ruleEditor, acceptRules);
        EXPECT_EQ(ColumnValues(acceptRules.m_listView, 0), (std::vector<std::string>{"10.0.0.0", "0.0.0.0"}));
        // Row 0 is the added 10.0.0.0. The removal reaches the list at once, before any OK, so
        // Cancel has to bring the entry back.
        SelectRow(acceptRules, 0);
        Click(acceptRules.m_removeButton);
        EXPECT_EQ(acceptRules.EntryCount(), 1u);

        Click(ruleEditor.m_cancelButton);
        ASSERT_FALSE(EditorOpen(rules));
        EXPECT_EQ(Query(window, s2c + u"1.acceptRules.ipRules.All.ipRule.ip"), "10.0.0.0\r\n0.0.0.0\r\n");
        // The ids are checked as well as the addresses: the removed entry returns as 2, ahead of
        // 1, and not under a new id.
        EXPECT_EQ(Query(window, s2c + u"1.acceptRules.ipRules.All"),
                  std::string("access.winGroups.1.srvSideFwding.s2c.1.acceptRules.ipRules.2\r\n") +
                      "access.winGroups.1.srvSideFwding.s2c.1.acceptRules.ipRules.1\r\n");
        Click(groupEditor.m_cancelButton);
    }});
}

} // namespace
