// The pages of the Windows and the virtual account lists: accounts have no clash test, so the only
// refusal is an equal sort key (domain and name, or the virtual name), with A to Z folded and no
// other letter.
#include "AccessListSteps.h"

#include <gtest/gtest.h>

namespace {

using namespace accesslisttest;
using namespace listwindowtest;

TEST(WindowsAccountList, DomainAndNameEqualUpToCaseAreRefusedInBothEditors)
{
    WithListPages({[](RootWindow& window) {
        WinAccountList& list = Tree(window).m_access.m_winAccounts;
        RunOnList(window, u"access.winAccounts", {u"New.winDomain \"Corp\"", u"New.winAccount \"Admin\"", u"NewCommit"});
        RootWindow& editor = OpenAddEditor(window, list);
        Account& added = *list.PendingElement();
        EXPECT_EQ(ConfirmWith(editor, added, {{u"winDomain", "CORP"}, {u"winAccount", "admin"}}), kNewEqualInOrder);
        // A local account sorts before every domain.
        EXPECT_EQ(ConfirmWith(editor, added, {{u"winDomain", ""}}), "");
        ASSERT_FALSE(EditorOpen(list));
        EXPECT_EQ(Query(window, u"access.winAccounts.All.winDomain"), "\"\"\r\n\"Corp\"\r\n");
        EXPECT_EQ(ColumnValues(list.m_listView, 0), (Texts{"Corp", ""}));

        EditOnlyRow(list, 1);
        Account& local = *list.ElementAt(0);
        EXPECT_EQ(ConfirmWith(editor, local, {{u"winDomain", "cOrP"}, {u"winAccount", "ADMIN"}}), kEditedEqualInOrder);
        Click(editor.m_cancelButton);
        EXPECT_EQ(local.m_winDomain, u"");
        EXPECT_EQ(local.m_winAccount, u"admin");
        EXPECT_EQ(ColumnValues(list.m_listView, 1), (Texts{"Admin", "admin"}));
    }});
}

TEST(VirtualAccountList, NamesFoldOnlyAToZ)
{
    WithListPages({[](RootWindow& window) {
        VirtAccountList& list = Tree(window).m_access.m_virtAccounts;
        RunOnList(window, u"access.virtAccounts",
                  {u"New.virtAccount \"Bob\"", u"New.group \"Virtual Users\"", u"NewCommit"});
        // Each name in turn is added; the group need not exist.
        struct Case {
            const char* name;
            std::string refusal;  // "" when added
        };
        const Case cases[] = {{"BOB", kNewEqualInOrder}, {"\xC3\x89mile", ""}, {"\xC3\xA9mile", ""}};
        for (const Case& c : cases) {
            RootWindow& editor = OpenAddEditor(window, list);
            EXPECT_EQ(ConfirmWith(editor, *list.PendingElement(), {{u"virtAccount", c.name}, {u"group", "Nobody"}}),
                      c.refusal)
                << c.name;
            if (EditorOpen(list))
                Click(editor.m_cancelButton);
        }
        EXPECT_EQ(ColumnValues(list.m_listView, 0), (Texts{"Bob", "\xC3\x89mile", "\xC3\xA9mile"}));
        EXPECT_EQ(ColumnValues(list.m_listView, 1), (Texts{"Virtual Users", "Nobody", "Nobody"}));
    }});
}

} // namespace
