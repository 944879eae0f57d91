// The list pages in the running settings editor: Add, Edit and Cancel through the entry editor
// windows with the refusals at the editor's OK button, a column sort kept over a refresh from the
// Query tab, every action ignored while the window that shows the list is disabled, the clash test of
// an edit that runs before the entry is repositioned, the editor window's size, and a page destroyed
// with its editor open.
#include "ListWindowSession.h"

#include "testsupport/editor/ConsoleTyping.h"
#include "ssh2/tallowin/support/window/WindowPlacement.h"

#include <win/system_metrics.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using listwindowtest::BalloonText;
using listwindowtest::Click;
using listwindowtest::ColumnValues;
using listwindowtest::EditorOf;
using listwindowtest::EditorOpen;
using listwindowtest::SelectRow;
using listwindowtest::ShowList;
using listwindowtest::Tree;
using listwindowtest::TypeMember;
using listwindowtest::WithListPages;

// Selects a tab of the main window as a click on it does.
void SelectTab(RootWindow& window, int tab)
{
    TabCtrl_SetCurSel(window.m_tabControl, tab);
    NMHDR header{window.m_tabControl, 0, static_cast<UINT>(TCN_SELCHANGE)};
    SendMessageA(window.m_window, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
}

// Lines typed at the Query tab's console, each of which must run; coming back to the Configuration
// tab refreshes the pages.
void RunLines(RootWindow& window, const std::vector<std::string>& lines)
{
    SelectTab(window, 1);
    for (const std::string& line : lines)
        EXPECT_EQ(consoletest::TypeLine(window, line), "") << line;
    SelectTab(window, 0);
}

// The console's answer to a query typed at the Query tab.
std::string Query(RootWindow& window, const std::string& query)
{
    SelectTab(window, 1);
    const std::string answer = consoletest::TypeLine(window, "q " + query);
    SelectTab(window, 0);
    return answer;
}

const std::string& kNewEqualInOrder = listwindowtest::kNewEqualInOrderBalloon;
const std::string kEditedEqualInOrder = "The entry would be equal in sort order to another entry in the list. \n\n"
                                        "Please check fields with bolded-type names.";

TEST(ListPage, AddEditAndCancelWithTheEqualKeyBalloon)
{
    WithListPages({[](RootWindow& window) {
        ProxyProfileList& list = Tree(window).m_proxyProfiles;
        ShowList(window, list);
        ASSERT_EQ(ColumnValues(list.m_listView, 0), std::vector<std::string>{"Default"});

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
        EXPECT_EQ(std::string(title), "Adding new entry to " + std::string(list.m_title));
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
        EXPECT_EQ(Query(window, "proxyProfiles.Count"), "2");
        EXPECT_EQ(Query(window, "proxyProfiles." + std::to_string(pendingId) + ".profileName"), "Office");
        EXPECT_EQ(ColumnValues(list.m_listView, 0), (std::vector<std::string>{"Default", "Office"}));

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
        EXPECT_EQ(Query(window, "proxyProfiles.All.profileName"), "\"Default\"\n\"Office\"\n");
        EXPECT_EQ(ColumnValues(list.m_listView, 0), (std::vector<std::string>{"Default", "Office"}));
    }});
}

// Three profiles, sorted by a click on the "Profile name" header: coming back from the Query tab,
// whose instructions added a profile, rebuilds the rows, sorts them the same way again and leaves
// the column's direction as it was.
TEST(ListPage, ColumnSortSurvivesARefresh)
{
    WithListPages({[](RootWindow& window) {
        ProxyProfileList& list = Tree(window).m_proxyProfiles;
        RunLines(window, {"proxyProfiles.New.profileName \"Zeta\"", "proxyProfiles.NewCommit",
                          "proxyProfiles.New.profileName \"Alpha\"", "proxyProfiles.NewCommit"});
        ShowList(window, list);
        ASSERT_EQ(ColumnValues(list.m_listView, 0), (std::vector<std::string>{"Alpha", "Default", "Zeta"}));
        HWND header = ListView_GetHeader(list.m_listView);
        SendMessageA(header, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 5));
        SendMessageA(header, WM_LBUTTONUP, 0, MAKELPARAM(40, 5));
        const std::vector<std::string> sorted{"Zeta", "Default", "Alpha"};
        ASSERT_EQ(ColumnValues(list.m_listView, 0), sorted);
        HDITEMA column{};
        column.mask = HDI_LPARAM;
        Header_GetItem(header, 0, &column);
        const LPARAM direction = column.lParam;

        RunLines(window, {"proxyProfiles.New.profileName \"Mid\"", "proxyProfiles.NewCommit"});
        EXPECT_EQ(ColumnValues(list.m_listView, 0), (std::vector<std::string>{"Zeta", "Mid", "Default", "Alpha"}));
        Header_GetItem(header, 0, &column);
        EXPECT_EQ(column.lParam, direction);
        RunLines(window, {});
        EXPECT_EQ(ColumnValues(list.m_listView, 0), (std::vector<std::string>{"Zeta", "Mid", "Default", "Alpha"}));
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
        SendMessageA(bindings.m_hwnd, WM_NOTIFY, 1401, reinterpret_cast<LPARAM>(&key));
        NMITEMACTIVATE doubleClick{};
        doubleClick.hdr = {bindings.m_listView, 1401, static_cast<UINT>(NM_DBLCLK)};
        doubleClick.iItem = 0;
        SendMessageA(bindings.m_hwnd, WM_NOTIFY, 1401, reinterpret_cast<LPARAM>(&doubleClick));
        for (UINT command : {2u, 3u, 4u})
            bindings.OnAccelerator(command);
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
        RunLines(window, {"server.bindings.New.interface 10.0.0.1", "server.bindings.New.port 2222",
                          "server.bindings.NewCommit"});
        ShowList(window, list);
        ASSERT_EQ(ColumnValues(list.m_listView, 1), (std::vector<std::string>{"22", "2222"}));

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
        for (const std::string port : {"2222", "3333"})
            RunLines(window, {"server.bindings.New.interface 10.0.0.1", "server.bindings.New.port " + port,
                              "server.bindings.NewCommit"});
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

// The entry editor window is sized to the page it shows: 120 pixels and a caption button's height
// more than the page, at least 450 and at most the work area less 30; its width is the navigation
// tree's, the label column's and 572 pixels, 180 less when the tree is hidden (no sub-pages).
TEST(ListPage, EntryEditorWindowIsSizedToItsPage)
{
    WithListPages({[](RootWindow& window) {
        SettingsRoot& tree = Tree(window);
        SIZE area{};
        ASSERT_TRUE(GetWorkAreaSize(area));
        const INT caption = GetSystemMetrics(SM_CYSIZE);
        struct Opened {
            RootWindow& editor;
            SIZE size;
            INT page;
            INT labels;
            INT tree;
        };
        const auto open = [](SortedListEvaluatorBase& list) {
            Click(list.m_addButton);
            RootWindow& editor = EditorOf(list);
            RECT frame{};
            GetWindowRect(editor.m_window, &frame);
            RECT tree{};
            GetWindowRect(editor.m_navigationTree, &tree);
            return Opened{editor, {frame.right - frame.left, frame.bottom - frame.top},
                          editor.m_editedEvaluator->GetWindowHeight(), editor.m_editedEvaluator->GetLabelWidth(),
                          tree.right - tree.left};
        };

        // A short page without sub-pages: the least height.
        ShowList(window, tree.m_server.m_bindings);
        const Opened binding = open(tree.m_server.m_bindings);
        EXPECT_FALSE(binding.editor.m_showTree);
        EXPECT_LT(binding.page + caption + 120, 450);
        EXPECT_EQ(binding.size.cy, 450);
        EXPECT_EQ(binding.size.cx, binding.tree + binding.labels + 572 - 180);
        Click(binding.editor.m_cancelButton);

        // A page taller than the work area, with sub-pages: the work area's height less 30.
        WinGroupList& groups = tree.m_access.m_winGroups;
        ShowList(window, groups);
        const Opened group = open(groups);
        EXPECT_TRUE(group.editor.m_showTree);
        EXPECT_GT(group.page + caption + 150, area.cy);
        EXPECT_EQ(group.size.cy, area.cy - 30);
        EXPECT_GT(group.tree, 0);
        EXPECT_EQ(group.size.cx, group.tree + group.labels + 572);

        // A page between the two, opened from the group's editor: the page's height and 120 more.
        auto& rules = groups.PendingElement()->m_connectRules.m_ipRules;
        TreeView_SelectItem(group.editor.m_navigationTree, rules.m_treeItem);
        rules.RefreshControls(0);
        const Opened rule = open(rules);
        EXPECT_EQ(rule.size.cy, rule.page + caption + 120);
        EXPECT_GT(rule.size.cy, 450);
        EXPECT_EQ(rule.size.cx, rule.tree + rule.labels + 572 - 180);
        RECT frame{};
        GetWindowRect(rule.editor.m_window, &frame);
        EXPECT_GE(frame.top, 0);
        EXPECT_LE(frame.bottom, area.cy);
        Click(rule.editor.m_cancelButton);
        Click(group.editor.m_cancelButton);
    }});
}

// Destroying a list page while its entry editor is open cancels the edit: the editor window goes and
// the element gets its earlier values back. Cancelling a group's editor destroys the pages of the
// group, so an editor opened from one of them goes too.
TEST(ListPage, DestroyingThePageCancelsItsEditor)
{
    WithListPages({[](RootWindow& window) {
        SettingsRoot& tree = Tree(window);
        ProxyProfileList& profiles = tree.m_proxyProfiles;
        ShowList(window, profiles);
        SelectRow(profiles, 0);
        Click(profiles.m_editButton);
        ASSERT_TRUE(EditorOpen(profiles));
        HWND profileEditor = EditorOf(profiles).m_window;
        TypeMember(*profiles.ElementAt(0), u"profileName", "Renamed");
        DestroyWindow(profiles.m_hwnd);
        EXPECT_FALSE(IsWindow(profileEditor));
        EXPECT_EQ(profiles.m_editorMode, SortedListEvaluatorBase::EditorMode::None);
        EXPECT_TRUE(window.m_enabled);
        EXPECT_EQ(Query(window, "proxyProfiles.1.profileName"), "Default");

        WinGroupList& groups = tree.m_access.m_winGroups;
        ShowList(window, groups);
        Click(groups.m_addButton);
        ASSERT_TRUE(EditorOpen(groups));
        RootWindow& groupEditor = EditorOf(groups);
        auto& rules = groups.PendingElement()->m_connectRules.m_ipRules;
        TreeView_SelectItem(groupEditor.m_navigationTree, rules.m_treeItem);
        rules.RefreshControls(0);
        Click(rules.m_addButton);
        ASSERT_TRUE(EditorOpen(rules));
        HWND ruleEditor = EditorOf(rules).m_window;
        EXPECT_FALSE(groupEditor.m_enabled);
        TypeMember(rules.PendingElement()->m_ipRule, u"ip", "10.9.0.0");
        Click(groupEditor.m_cancelButton);
        EXPECT_FALSE(EditorOpen(groups));
        EXPECT_FALSE(IsWindow(ruleEditor));
        EXPECT_TRUE(window.m_enabled);
        EXPECT_EQ(groups.EntryCount(), 1u);
        EXPECT_EQ(Query(window, "access.winGroups.Count"), "1");
    }});
}

} // namespace
