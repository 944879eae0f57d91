// The list pages in the running settings editor: Add, Edit and Cancel through the entry editor
// windows with the refusals at the editor's OK button, a column sort kept over a refresh, every
// action ignored while the window that shows the list is disabled, and the clash test of an edit
// that runs before the entry is repositioned.
#include "ssh2/tallowin/evaluator/ValueSyntax.h"
#include "ssh2/tallowin/lists/window/ListPageWindows.h"
#include "ssh2/tallowin/model/SettingsRoot.h"
#include "ssh2/tallowin/pages/RootWindow.h"
#include "ssh2/tallowin/tests/EditorSession.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using editortest::RunEditor;
using editortest::Step;
using editortest::TempDir;

SettingsRoot& Tree(RootWindow& window)
{
    return static_cast<SettingsRoot&>(window.Top());
}

RootWindow& EditorOf(SortedListEvaluatorBase& list)
{
    return *static_cast<RootWindow*>(list.m_editor.get());
}

bool EditorOpen(SortedListEvaluatorBase& list)
{
    return list.m_editor && EditorOf(list).m_window && IsWindow(EditorOf(list).m_window);
}

void Click(HWND button)
{
    SendMessageA(GetParent(button), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
                 reinterpret_cast<LPARAM>(button));
}

// Shows the list's page and fills its rows from the list.
void ShowList(RootWindow& window, SortedListEvaluatorBase& list)
{
    TreeView_SelectItem(window.m_navigationTree, list.m_treeItem);
    list.RefreshControls(0);
}

void SelectRow(SortedListEvaluatorBase& list, int row)
{
    ListView_SetItemState(list.m_listView, row, LVIS_SELECTED, LVIS_SELECTED);
}

std::vector<std::string> ColumnTexts(HWND listView, int column)
{
    std::vector<std::string> texts;
    for (int row = 0; row < ListView_GetItemCount(listView); ++row) {
        char text[128] = {};
        ListView_GetItemText(listView, row, column, text, sizeof text);
        texts.push_back(text);
    }
    return texts;
}

// The text of the balloon shown in the window, "" when none is shown.
std::string BalloonText(RootWindow& window)
{
    if (!window.m_balloonTip)
        return "";
    char text[512] = {};
    TOOLINFOA tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = window.m_window;
    tool.uId = reinterpret_cast<UINT_PTR>(window.m_balloonControl);
    tool.lpszText = text;
    SendMessageA(window.m_balloonTip, TTM_GETTEXTA, sizeof text, reinterpret_cast<LPARAM>(&tool));
    return text;
}

// Types text into the page control of an element's member and leaves it, as the user would.
void TypeMember(Evaluator& element, const char16_t* member, const char* text)
{
    MemberInfo* info = static_cast<MemberMapEvaluator&>(element).GetMemberMap().Find(member);
    ASSERT_TRUE(info && info->m_control);
    HWND control = info->m_control;
    SetFocus(control);
    SetWindowTextA(control, text);
    SendMessageA(GetParent(control), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), EN_KILLFOCUS),
                 reinterpret_cast<LPARAM>(control));
}

void RunLine(RootWindow& window, const std::u16string& instruction)
{
    window.ProcessInstruction(instruction);
}

std::string Query(RootWindow& window, const std::u16string& query)
{
    ExpressionResult result;
    window.EvaluateExpression(query, result, RootEvaluator::QueryContext);
    std::u16string text;
    result.ToString(text, false);
    return std::string(text.begin(), text.end());
}

// Runs the editor on a new file with the list pages registered; the steps, then Cancel.
editortest::Outcome WithListPages(std::vector<Step> steps)
{
    ListPagesRegistered listPages;
    TempDir dir;
    steps.push_back([](RootWindow& window) { SendMessageA(window.m_window, WM_COMMAND, IDCANCEL, 0); });
    const int count = static_cast<int>(steps.size());
    editortest::Outcome outcome = RunEditor({dir.File("lists.zmk").string(), "-createNew"}, std::move(steps));
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.stepsRun, count);
    return outcome;
}

const std::string kNewEqualInOrder = "The new entry would be equal in order to another already in the list. \n\n"
                                     "Please check fields with bolded-type names";
const std::string kEditedEqualInOrder = "The entry would be equal in sort order to another entry in the list. \n\n"
                                        "Please check fields with bolded-type names.";

TEST(ListPage, AddEditAndCancelWithTheEqualKeyBalloon)
{
    WithListPages({[](RootWindow& window) {
        ProxyProfileList& list = Tree(window).m_proxyProfiles;
        ShowList(window, list);
        ASSERT_EQ(ColumnTexts(list.m_listView, 0), std::vector<std::string>{"Default"});

        // Add, then OK unchanged: the new "Default" profile is equal in order to the listed one.
        Click(list.m_addButton);
        ASSERT_TRUE(EditorOpen(list));
        RootWindow& editor = EditorOf(list);
        EXPECT_EQ(list.m_editorMode, SortedListEvaluatorBase::EditorMode::Adding);
        EXPECT_FALSE(window.m_enabled);
        EXPECT_FALSE(IsWindowEnabled(list.m_addButton));
        EXPECT_TRUE(IsWindowEnabled(editor.m_okButton));
        char title[128] = {};
        GetWindowTextA(editor.m_window, title, sizeof title);
        EXPECT_EQ(std::string(title), "Adding new entry to " + std::string(list.m_caption));
        const DWORD pendingId = list.PendingId();
        Click(editor.m_okButton);
        EXPECT_EQ(BalloonText(editor), kNewEqualInOrder);
        EXPECT_TRUE(EditorOpen(list));
        EXPECT_EQ(list.EntryCount(), 1u);

        // Cancel keeps the list and the pending entry; the next Add edits it again.
        Click(editor.m_cancelButton);
        EXPECT_FALSE(EditorOpen(list));
        EXPECT_TRUE(window.m_enabled);
        EXPECT_EQ(list.EntryCount(), 1u);
        EXPECT_EQ(list.PendingId(), pendingId);
        Click(list.m_addButton);
        ASSERT_TRUE(EditorOpen(list));
        EXPECT_EQ(list.PendingId(), pendingId);
        TypeMember(*list.PendingElement(), u"profileName", "Office");
        Click(editor.m_okButton);
        EXPECT_FALSE(EditorOpen(list));
        EXPECT_TRUE(window.m_enabled);
        EXPECT_TRUE(window.IsModified());
        EXPECT_EQ(list.PendingId(), 0u);
        EXPECT_EQ(Query(window, u"proxyProfiles.Count"), "2");
        EXPECT_EQ(Query(window, u"proxyProfiles." + DecimalText(pendingId) + u".profileName"), "Office");
        EXPECT_EQ(ColumnTexts(list.m_listView, 0), (std::vector<std::string>{"Default", "Office"}));

        // Edit "Office" into "Default": refused; Cancel gives the profile its name back.
        SelectRow(list, 1);
        Click(list.m_editButton);
        ASSERT_TRUE(EditorOpen(list));
        EXPECT_EQ(list.m_editorMode, SortedListEvaluatorBase::EditorMode::Editing);
        EXPECT_FALSE(IsWindowEnabled(editor.m_okButton));  // until something is changed
        TypeMember(*list.ElementAt(1), u"profileName", "Default");
        Click(editor.m_okButton);
        EXPECT_EQ(BalloonText(editor), kEditedEqualInOrder);
        EXPECT_TRUE(EditorOpen(list));
        Click(editor.m_cancelButton);
        EXPECT_FALSE(EditorOpen(list));
        EXPECT_EQ(Query(window, u"proxyProfiles.All.profileName"), "\"Default\"\r\n\"Office\"\r\n");
        EXPECT_EQ(ColumnTexts(list.m_listView, 0), (std::vector<std::string>{"Default", "Office"}));
    }});
}

// Three profiles, sorted by a click on the "Profile name" header: the refresh that rebuilds the rows
// sorts them the same way again and leaves the column's direction as it was.
TEST(ListPage, ColumnSortSurvivesARefresh)
{
    WithListPages({[](RootWindow& window) {
        ProxyProfileList& list = Tree(window).m_proxyProfiles;
        for (const char16_t* name : {u"Zeta", u"Alpha"}) {
            RunLine(window, u"proxyProfiles.New.profileName \"" + std::u16string(name) + u"\"");
            RunLine(window, u"proxyProfiles.NewCommit");
        }
        ShowList(window, list);
        ASSERT_EQ(ColumnTexts(list.m_listView, 0), (std::vector<std::string>{"Alpha", "Default", "Zeta"}));
        HWND header = ListView_GetHeader(list.m_listView);
        SendMessageA(header, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 5));
        SendMessageA(header, WM_LBUTTONUP, 0, MAKELPARAM(40, 5));
        const std::vector<std::string> sorted{"Zeta", "Default", "Alpha"};
        ASSERT_EQ(ColumnTexts(list.m_listView, 0), sorted);
        HDITEMA column{};
        column.mask = HDI_LPARAM;
        Header_GetItem(header, 0, &column);
        const LPARAM direction = column.lParam;

        RunLine(window, u"proxyProfiles.New.profileName \"Mid\"");
        RunLine(window, u"proxyProfiles.NewCommit");
        list.RefreshControls(0);
        EXPECT_EQ(ColumnTexts(list.m_listView, 0), (std::vector<std::string>{"Zeta", "Mid", "Default", "Alpha"}));
        Header_GetItem(header, 0, &column);
        EXPECT_EQ(column.lParam, direction);
        list.RefreshControls(0);
        EXPECT_EQ(ColumnTexts(list.m_listView, 0), (std::vector<std::string>{"Zeta", "Mid", "Default", "Alpha"}));
    }});
}

// While an entry editor of the main window is open, the main window is disabled and no list page of
// it acts: buttons, keys, double-clicks, the accelerators and Load Defaults do nothing.
TEST(ListPage, EveryActionIsIgnoredWhileTheMainWindowIsDisabled)
{
    const editortest::Outcome outcome = WithListPages({[](RootWindow& window) {
        SettingsRoot& tree = Tree(window);
        BindingList& bindings = tree.m_server.m_bindings;
        ProxyProfileList& profiles = tree.m_proxyProfiles;
        ShowList(window, bindings);
        SelectRow(bindings, 0);
        ShowList(window, profiles);
        Click(profiles.m_addButton);
        ASSERT_TRUE(EditorOpen(profiles));
        ASSERT_FALSE(window.m_enabled);

        EXPECT_FALSE(IsWindowEnabled(bindings.m_removeButton));
        Click(bindings.m_removeButton);
        Click(bindings.m_editButton);
        Click(bindings.m_addButton);
        NMLVKEYDOWN key{{bindings.m_listView, 1401, LVN_KEYDOWN}, VK_DELETE, 0};
        SendMessageA(bindings.m_hWnd, WM_NOTIFY, 1401, reinterpret_cast<LPARAM>(&key));
        NMITEMACTIVATE doubleClick{};
        doubleClick.hdr = {bindings.m_listView, 1401, static_cast<UINT>(NM_DBLCLK)};
        doubleClick.iItem = 0;
        SendMessageA(bindings.m_hWnd, WM_NOTIFY, 1401, reinterpret_cast<LPARAM>(&doubleClick));
        for (UINT command : {2u, 3u, 4u})
            bindings.OnButton(command);
        bindings.OnLoadDefaults(0);
        EXPECT_EQ(bindings.EntryCount(), 1u);
        EXPECT_EQ(ListView_GetItemCount(bindings.m_listView), 1);
        EXPECT_FALSE(bindings.m_editor);
        EXPECT_EQ(bindings.m_editorMode, SortedListEvaluatorBase::EditorMode::None);

        Click(EditorOf(profiles).m_cancelButton);
        EXPECT_TRUE(window.m_enabled);
        EXPECT_TRUE(IsWindowEnabled(bindings.m_addButton));
    }});
    EXPECT_TRUE(outcome.boxes.empty());
}

// Bindings have a clash test: an edit that makes a binding clash is refused at the editor's OK
// before the entry is repositioned, so the entry never leaves the list; Cancel restores it.
TEST(ListPage, EditedEntryThatClashesIsRefusedBeforeRepositioning)
{
    WithListPages({[](RootWindow& window) {
        BindingList& list = Tree(window).m_server.m_bindings;
        RunLine(window, u"server.bindings.New.interface 10.0.0.1");
        RunLine(window, u"server.bindings.New.port 2222");
        RunLine(window, u"server.bindings.NewCommit");
        ShowList(window, list);
        ASSERT_EQ(ColumnTexts(list.m_listView, 1), (std::vector<std::string>{"22", "2222"}));

        SelectRow(list, 1);
        Click(list.m_editButton);
        ASSERT_TRUE(EditorOpen(list));
        RootWindow& editor = EditorOf(list);
        TypeMember(*list.ElementAt(1), u"port", "22");  // 0.0.0.0:22 takes port 22 on every interface
        Click(editor.m_okButton);
        EXPECT_EQ(BalloonText(editor),
                  "The entry would not been unique. \n\nPlease check fields with underlined names.");
        EXPECT_TRUE(EditorOpen(list));
        EXPECT_EQ(list.EntryCount(), 2u);
        EXPECT_EQ(list.PendingId(), 0u);
        Click(editor.m_cancelButton);
        EXPECT_EQ(list.ElementAt(1)->m_port, 2222u);

        // Adding a binding that clashes is refused as not unique.
        Click(list.m_addButton);
        Click(editor.m_okButton);
        EXPECT_EQ(BalloonText(editor), "The new entry is not unique. \n\nPlease check fields with underlined names.");
        Click(editor.m_cancelButton);
        EXPECT_EQ(list.EntryCount(), 2u);
    }});
}

// An entry that cannot be put back where it belongs after an edit (here: the list refuses every
// insert after a failed allocation) ends the edit with a message, not the program; the entry is kept
// with its earlier values.
TEST(ListPage, EntryThatCannotBeRepositionedEndsTheEditWithAMessage)
{
    const editortest::Outcome outcome = WithListPages({[](RootWindow& window) {
        BindingList& list = Tree(window).m_server.m_bindings;
        for (const char16_t* port : {u"2222", u"3333"}) {
            RunLine(window, u"server.bindings.New.interface 10.0.0.1");
            RunLine(window, u"server.bindings.New.port " + std::u16string(port));
            RunLine(window, u"server.bindings.NewCommit");
        }
        ShowList(window, list);
        SelectRow(list, 1);
        const DWORD editedId = list.EntryIdAt(1);
        Click(list.m_editButton);
        ASSERT_TRUE(EditorOpen(list));
        TypeMember(*list.ElementAt(1), u"port", "4444");  // sorts after 3333: the entry has to move
        list.af_ = 8;
        Click(EditorOf(list).m_okButton);
        list.af_ = 0;
        EXPECT_FALSE(EditorOpen(list));
        EXPECT_TRUE(window.m_enabled);
        EXPECT_EQ(list.IndexOfElement(list.PendingElement()), DuDarNotFound);
        ASSERT_NE(list.PendingElement(), nullptr);  // every insert failed: the entry is kept as 'New'
        EXPECT_EQ(list.PendingId(), editedId);
        EXPECT_EQ(list.PendingElement()->m_port, 2222u);

    }});
    ASSERT_EQ(outcome.boxes.size(), 1u);
    EXPECT_EQ(outcome.boxes[0].text, "Removed entry should be re-inserted.");
}

} // namespace
