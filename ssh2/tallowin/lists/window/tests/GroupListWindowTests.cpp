// The pages of the Windows and the virtual group lists: Windows groups clash by type and name
// before their priorities are compared, in the Add and in the Edit editor; virtual groups never
// clash and conflict only on their names, A to Z folded.
#include "AccessListSteps.h"

#include "ssh2/tallowin/evaluator/ValueSyntax.h"

#include <gtest/gtest.h>

namespace {

using namespace accesslisttest;
using namespace listwindowtest;

// A fresh tree's "everyone" entry: a second one clashes before its equal priority counts.
TEST(WindowsGroupList, AddRefusesAClashBeforeAnEqualPriority)
{
    WithListPages({[](RootWindow& window) {
        WinGroupList& list = Tree(window).m_access.m_winGroups;
        RootWindow& editor = OpenAddEditor(window, list);
        Group& added = *list.PendingElement();
        const std::u16string id = DecimalText(list.PendingId());
        EXPECT_EQ(ConfirmWith(editor, added, {}), kNewNotUnique);
        ChooseMember(added, u"groupType", "Local");
        EXPECT_EQ(ConfirmWith(editor, added, {{u"group", "Users"}}), kNewEqualInOrder);
        EXPECT_EQ(list.EntryCount(), 1u);

        EXPECT_EQ(ConfirmWith(editor, added, {{u"priority", "101"}}), "");
        EXPECT_FALSE(EditorOpen(list));
        EXPECT_EQ(Query(window, u"access.winGroups." + id + u".group"), "Users");
        EXPECT_EQ(Query(window, u"access.winGroups." + id + u".groupType"), "local");
        EXPECT_EQ(ColumnValues(list.m_listView, 3), (Texts{"", "Users"}));
    }});
}

TEST(WindowsGroupList, EditRefusesAClashBeforeAnEqualPriorityAndCancelRestores)
{
    WithListPages({[](RootWindow& window) {
        WinGroupList& list = Tree(window).m_access.m_winGroups;
        RunOnList(window, u"access.winGroups",
                  {u"New.groupType local", u"New.group \"Users\"", u"New.priority 101", u"NewCommit",
                   u"New.groupType local", u"New.group \"Staff\"", u"New.priority 102", u"NewCommit"});
        ShowList(window, list);
        EditOnlyRow(list, 2);
        RootWindow& editor = EditorOf(list);
        Group& staff = *list.ElementAt(2);
        // A local group of that name exists, A to Z folded.
        EXPECT_EQ(ConfirmWith(editor, staff, {{u"group", "USERS"}, {u"priority", "101"}}), kEditedNotUnique);
        EXPECT_EQ(ConfirmWith(editor, staff, {{u"group", "Admins"}}), kEditedEqualInOrder);
        EXPECT_EQ(list.EntryCount(), 3u);

        // A priority below every other moves the entry to the front of the list; its row stays.
        EXPECT_EQ(ConfirmWith(editor, staff, {{u"priority", "50"}}), "");
        EXPECT_FALSE(EditorOpen(list));
        EXPECT_EQ(Query(window, u"access.winGroups.All.group"), "\"Admins\"\r\n\"\"\r\n\"Users\"\r\n");
        EXPECT_EQ(ColumnValues(list.m_listView, 0), (Texts{"100", "101", "50"}));

        const Texts usersRow = RowTexts(list.m_listView, 1);
        EditOnlyRow(list, 1);
        Group& users = *list.ElementAt(2);
        ChooseMember(users, u"groupType", "Domain");
        TypeMember(users, u"winDomain", "CORP");
        TypeMember(users, u"priority", "7");
        Click(editor.m_cancelButton);
        EXPECT_FALSE(EditorOpen(list));
        EXPECT_EQ(Query(window, u"access.winGroups.All.priority"), "50\r\n100\r\n101\r\n");
        EXPECT_EQ(users.m_groupType, GroupLocal);
        EXPECT_EQ(users.m_winDomain, u"");
        EXPECT_EQ(RowTexts(list.m_listView, 1), usersRow);
    }});
}

// The fresh virtual group is named "Virtual Users" like the default entry: equal in order, never a
// clash, in both editors; the case of A to Z does not tell names apart.
TEST(VirtualGroupList, NamesConflictOnlyInOrder)
{
    WithListPages({[](RootWindow& window) {
        VirtGroupList& list = Tree(window).m_access.m_virtGroups;
        RootWindow& editor = OpenAddEditor(window, list);
        VirtGroup& added = *list.PendingElement();
        EXPECT_EQ(ConfirmWith(editor, added, {{u"winAccount", "svc"}}), kNewEqualInOrder);
        EXPECT_EQ(ConfirmWith(editor, added, {{u"group", "VIRTUAL USERS"}}), kNewEqualInOrder);
        EXPECT_EQ(ConfirmWith(editor, added, {{u"group", "Sales"}}), "");
        ASSERT_FALSE(EditorOpen(list));
        EXPECT_EQ(ColumnValues(list.m_listView, 0), (Texts{"Virtual Users", "Sales"}));

        EditOnlyRow(list, 1);
        VirtGroup& sales = *list.ElementAt(0);
        ASSERT_EQ(sales.m_group, u"Sales");
        EXPECT_EQ(ConfirmWith(editor, sales, {{u"group", "virtual users"}}), kEditedEqualInOrder);
        EXPECT_EQ(ConfirmWith(editor, sales, {{u"group", "Group_1"}}), "");
        EXPECT_FALSE(EditorOpen(list));
        EXPECT_EQ(Query(window, u"access.virtGroups.All.group"), "\"Group_1\"\r\n\"Virtual Users\"\r\n");
        EXPECT_EQ(ColumnValues(list.m_listView, 0), (Texts{"Virtual Users", "Group_1"}));
    }});
}

} // namespace
