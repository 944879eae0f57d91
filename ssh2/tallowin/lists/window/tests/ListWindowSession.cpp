/*
 * Drives the running editor through window messages and reads its state back as text for the tests
 * to compare. WithListPages frames a session: it registers the list pages, runs the given steps in
 * one editor and closes it with Cancel. Within a step, a list is shown first, then rows are
 * selected, buttons clicked and members typed, all through sent messages whose handlers have
 * returned before the next line runs.
 */
#include "ListWindowSession.h"

#include "ssh2/tallowin/evaluator/ExpressionResult.h"
#include "ssh2/tallowin/evaluator/EvaluationErr.h"
#include "ssh2/tallowin/evaluator/MemberMapEvaluator.h"
#include "ssh2/tallowin/lists/window/ListPageWindows.h"
#include "testsupport/Files.h"

#include <gtest/gtest.h>

namespace listwindowtest {

SettingsRoot& Tree(RootWindow& window)
{
    // The cast is unchecked, so the window must be one whose Top() is a SettingsRoot.
    return static_cast<SettingsRoot&>(window.Top());
}

RootWindow& EditorOf(SortedListEvaluatorBase& list)
{
    // Needs an existing m_editor; EditorOpen tests the pointer before it calls this.
    return *static_cast<RootWindow*>(list.m_editor.get());
}

bool EditorOpen(SortedListEvaluatorBase& list)
{
    return list.m_editor && EditorOf(list).m_window && IsWindow(EditorOf(list).m_window);
}

void Click(HWND button)
{
    // The command goes straight to the parent, so it arrives even when the button is disabled;
    // tests of ignored actions depend on that.
    SendMessageA(GetParent(button), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
                 reinterpret_cast<LPARAM>(button));
}

void ShowList(RootWindow& window, SortedListEvaluatorBase& list)
{
    TreeView_SelectItem(window.m_navigationTree, list.m_treeItem);
    list.RefreshControls(0);
}

void SelectRow(SortedListEvaluatorBase& list, int row)
{
    // Only this row's state is set; in a multiple-selection list view, rows selected earlier stay
    // selected.
    ListView_SetItemState(list.m_listView, row, LVIS_SELECTED, LVIS_SELECTED);
}

void EditRow(SortedListEvaluatorBase& list, int row)
{
    SelectRow(list, row);
    Click(list.m_editButton);
    ASSERT_TRUE(EditorOpen(list));
}

std::vector<std::string> ColumnValues(HWND listView, int column)
{
    std::vector<std::string> texts;
    for (int row = 0; row < ListView_GetItemCount(listView); ++row) {
        // Holds 255 characters and the terminator; longer cell text is cut.
        char text[256] = {};
        ListView_GetItemText(listView, row, column, text, sizeof text);
        texts.push_back(text);
    }
    return texts;
}

Row HeaderTexts(HWND listView)
{
    HWND header = ListView_GetHeader(listView);
    Row captions;
    for (int column = 0; column < static_cast<int>(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0)); ++column) {
        char text[256] = {};
        HDITEMA item{};
        item.mask = HDI_TEXT;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        Header_GetItem(header, column, &item);
        captions.push_back(text);
    }
    return captions;
}

Row RowTexts(HWND listView, int row)
{
    Row texts;
    const int columns = static_cast<int>(SendMessageA(ListView_GetHeader(listView), HDM_GETITEMCOUNT, 0, 0));
    for (int column = 0; column < columns; ++column) {
        char text[256] = {};
        ListView_GetItemText(listView, row, column, text, sizeof text);
        texts.push_back(text);
    }
    return texts;
}

std::string TitleOf(HWND window)
{
    char title[256] = {};
    GetWindowTextA(window, title, sizeof title);
    return title;
}

namespace {

MemberInfo* InfoOf(Evaluator& element, const char16_t* member)
{
    // Unchecked cast: the element must be a MemberMapEvaluator.
    return static_cast<MemberMapEvaluator&>(element).GetMemberMap().Find(member);
}

} // namespace

void TypeMember(Evaluator& element, const char16_t* member, const char* text)
{
    const MemberInfo* info = InfoOf(element, member);
    ASSERT_TRUE(info && info->m_control);
    HWND control = info->m_control;
    SetFocus(control);
    SetWindowTextA(control, text);
    // A value-list combo box reports leaving its edit as the notification of control id 0.
    const WORD id = info->m_valueList ? 0 : static_cast<WORD>(GetDlgCtrlID(control));
    // Setting the text does not move the focus, so the notification of leaving the control is sent
    // by hand.
    SendMessageA(GetParent(control), WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), reinterpret_cast<LPARAM>(control));
}

std::string RunLine(RootWindow& window, const std::u16string& instruction)
{
    try {
        window.ProcessInstruction(instruction);
        // Only EvaluationErr becomes text; other exceptions pass through to the caller.
        return "";
    } catch (const EvaluationErr& error) {
        const std::u16string text = error.Text();
        return std::string(text.begin(), text.end());
    }
}

std::string Query(RootWindow& window, const std::u16string& query)
{
    ExpressionResult result;
    // Errors are not caught here, unlike in RunLine.
    window.EvaluateExpression(query, result, RootEvaluator::QueryContext);
    std::u16string text;
    result.ToString(text, false);
    // Narrows unit by unit, which suits ASCII answers only.
    return std::string(text.begin(), text.end());
}

editortest::Outcome WithListPages(std::vector<editortest::Step> steps)
{
    ListPagesRegistered listPages;
    testsupport::TempDir dir;
    steps.push_back([](RootWindow& window) { SendMessageA(window.m_window, WM_COMMAND, IDCANCEL, 0); });
    // Counted after Cancel is appended and before the vector is moved from: one given step makes
    // 2.
    const int count = static_cast<int>(steps.size());
    editortest::Outcome outcome =
        editortest::RunEditor({dir.File("lists.zmk"), "-createNew"}, std::move(steps));
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.stepsRun, count);
    return outcome;
}

} // namespace listwindowtest
