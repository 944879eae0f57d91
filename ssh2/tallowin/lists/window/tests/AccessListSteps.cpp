/*
 * Drives the list pages and their entry editors through window messages, as a user would, and
 * fills lists through command lines. A test usually fills a list with RunOnList, opens an editor
 * with OpenAddEditor or EditOnlyRow, and then calls ConfirmWith, whose result is the refusal or an
 * empty text. After a refusal the editor stays open with the texts typed so far, so the next
 * ConfirmWith needs only the members that change.
 */
#include "AccessListSteps.h"

#include "ssh2/tallowin/evaluator/MemberMapEvaluator.h"

#include <gtest/gtest.h>

namespace accesslisttest {

RootWindow& OpenAddEditor(RootWindow& window, SortedListEvaluatorBase& list)
{
    listwindowtest::ShowList(window, list);
    listwindowtest::Click(list.m_addButton);
    EXPECT_TRUE(listwindowtest::EditorOpen(list));
    return listwindowtest::EditorOf(list);
}

std::string ConfirmWith(RootWindow& editor, Evaluator& element, std::initializer_list<Typed> typed)
{
    for (const Typed& one : typed)
        listwindowtest::TypeMember(element, one.member, one.text);
    listwindowtest::Click(editor.m_okButton);
    return listwindowtest::BalloonText(editor);
}

void EditOnlyRow(SortedListEvaluatorBase& list, int row)
{
    ListView_SetItemState(list.m_listView, -1, 0, LVIS_SELECTED);
    listwindowtest::EditRow(list, row);
}

void ChooseMember(Evaluator& element, const char16_t* member, const char* item)
{
    const MemberInfo* info = static_cast<MemberMapEvaluator&>(element).GetMemberMap().Find(member);
    ASSERT_TRUE(info && info->m_control);
    HWND combo = info->m_control;
    // The search starts at the first item and takes the first one that begins with the text, in
    // either case.
    ASSERT_NE(SendMessageA(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(item)), CB_ERR)
        << item;
    // Selecting by message sends no CBN_SELCHANGE, so the parent is told here; without it the
    // editor would not learn of the choice.
    SendMessageA(GetParent(combo), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(combo));
}

void RunOnList(RootWindow& window, const std::u16string& path, const std::vector<std::u16string>& lines)
{
    // EXPECT lets the later lines run after a failure, and the failing line is printed.
    for (const std::u16string& line : lines)
        EXPECT_EQ(listwindowtest::RunLine(window, path + u"." + line), "") << std::string(line.begin(), line.end());
}

} // namespace accesslisttest
