// The commands of a member page in the running main window: check boxes and their enable
// conditions, the byte range at the control, the final check at OK, enumeration and value-list combos
// with completion, links to a nested page and to the password dialog, file and folder browsing
// answered through the layer's responder, Load Defaults, and a refusal of the command language.
#include "testsupport/editor/BalloonText.h"
#include "PageSession.h"
#include "ProbeRecord.h"

#include "ssh2/tallowin/dialogs/PasswordDialog.h"
#include "ssh2/tallowin/dialogs/ConfirmDefaultSet.h"
#include "testsupport/editor/ModalSteps.h"
#include "ssh2/tallowin/pages/MemberPage.h"
#include "ssh2/tallowin/pages/PasswordWindows.h"
#include "ssh2/tallowin/pages/ValueListCombo.h"

#include <window_layer.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace {

using dialogtest::ModalSteps;
using dialogtest::TypeText;
using dialogtest::WindowText;
using pagetest::BalloonText;
using pagetest::Pump;
using pagetest::WithPages;
using probe::Probe;

class PageCommands : public RandomSourceTest {
protected:
    HWND Control(const char16_t* name) { return record.AccessMemberInfo(name).m_control; }
    void Command(WORD id, WORD code, HWND control)
    {
        SendMessageA(record.m_hwnd, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(control));
    }
    // Types the text into an edit that has the focus, then leaves it.
    void TypeAndLeave(const char16_t* name, const char* text)
    {
        HWND edit = Control(name);
        SetFocus(edit);
        SetWindowTextA(edit, text);
        Command(IdEdit, EN_KILLFOCUS, edit);
    }
    HWND LinkTo(const Evaluator& nested)
    {
        for (const auto& [link, evaluator] : record.m_nestedLinks)
            if (evaluator == &nested)
                return link;
        return nullptr;
    }
    Probe record;
    PasswordWindowsRegistered passwords;
};

TEST_F(PageCommands, CheckBoxStoresTellsTheRecordAndSwitchesItsCondition)
{
    WithPages(record, {[&](RootWindow& window) {
        ASSERT_NE(Control(u"enabled"), nullptr);
        EXPECT_TRUE(IsWindowEnabled(Control(u"port")));
        const int changes = record.m_changes;
        SendMessageA(Control(u"enabled"), BM_CLICK, 0, 0);
        EXPECT_FALSE(record.m_enabled);
        EXPECT_EQ(record.m_changes, changes + 1);
        EXPECT_FALSE(IsWindowEnabled(Control(u"port")));
        EXPECT_TRUE(window.IsModified());
        SendMessageA(Control(u"enabled"), BM_CLICK, 0, 0);
        EXPECT_TRUE(IsWindowEnabled(Control(u"port")));
    }});
}

// Leaving an edit reads it back in final mode: a refusal shows the reason and the label in an
// "Error" balloon at the control; a byte member keeps its value rather than the low 8 bits.
TEST_F(PageCommands, LeavingAnEditChecksItFinally)
{
    WithPages(record, {[&](RootWindow& window) {
        TypeAndLeave(u"level", "300");
        EXPECT_EQ(record.m_level, 0);
        EXPECT_EQ(window.m_balloonControl, Control(u"level"));
        EXPECT_EQ(BalloonText(window), "The value must be between 0 and 255. (Level)");
        TypeAndLeave(u"name", "");
        EXPECT_EQ(BalloonText(window), "This field cannot be left empty (name)");
        TypeAndLeave(u"port", "8022");
        EXPECT_EQ(window.m_balloonTip, nullptr);
        EXPECT_EQ(record.m_port, 8022u);
        EXPECT_EQ(record.m_derived, u"8022/");  // the name was stored empty while typed
    }});
}

// OK checks every page again: a nested page's bad value selects that page and keeps the window open;
// a byte typed out of range stops OK although it was never stored.
TEST_F(PageCommands, OkStopsAtTheFirstBadValueAndShowsItsPage)
{
    record.m_child.m_count = 11;
    WithPages(record, {
        [&](RootWindow& window) { SendMessageA(window.m_window, WM_COMMAND, IDOK, 0); },
        [&](RootWindow& window) {
            EXPECT_EQ(window.m_currentPage, &record.m_child);
            EXPECT_EQ(window.m_balloonControl, record.m_child.AccessMemberInfo(u"count").m_control);
            record.m_child.m_count = 3;
            window.HideBalloonTip();  // OK waits while a balloon is shown
            TreeView_SelectItem(window.m_navigationTree, record.m_treeItem);
            SetWindowTextA(Control(u"level"), "300");
            SendMessageA(window.m_window, WM_COMMAND, IDOK, 0);
        },
        [&](RootWindow& window) {
            EXPECT_EQ(window.m_balloonControl, Control(u"level"));
            EXPECT_EQ(BalloonText(window), "The value must be between 0 and 255. (Level)");
            EXPECT_EQ(record.m_level, 0);
        },
    });
}

// Enter on the Configuration tab moves the focus to the next control when it is in the page.
TEST_F(PageCommands, EnterMovesToTheNextControlOfThePage)
{
    WithPages(record, {
        [&](RootWindow& window) {
            SetFocus(window.m_navigationTree);
            EXPECT_FALSE(MemberPage(record).OnEnterKey());
            SetFocus(Control(u"bits"));
            EXPECT_TRUE(MemberPage(record).OnEnterKey());
        },
        [&](RootWindow&) { EXPECT_EQ(GetFocus(), Control(u"level")); },
    });
}

TEST_F(PageCommands, EnumerationSelectionStoresItsValue)
{
    WithPages(record, {[&](RootWindow&) {
        HWND combo = Control(u"colour");
        EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 1);  // green 1, red 5, blue 9
        SendMessageA(combo, CB_SETCURSEL, 2, 0);
        Command(IdComboBox, CBN_SELCHANGE, combo);
        EXPECT_EQ(record.m_colour, 9);
    }});
}

// The list is filled from the value-list expression when the combo takes the focus; a typed key
// completes the text with the first value that begins with it, Backspace does not.
TEST_F(PageCommands, ValueListFillsAndCompletes)
{
    WithPages(record, {[&](RootWindow&) {
        HWND combo = Control(u"choice");
        ValueListCombo& values = *record.AccessMemberInfo(u"choice").m_valueList;
        Command(IdComboBox, CBN_SETFOCUS, combo);
        EXPECT_EQ(values.m_values, (std::vector<std::string>{"alpha", "alpine", "beta"}));
        EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 3);

        values.m_typed = 1;
        SetWindowTextA(combo, "alp");
        SendMessageA(combo, CB_SETEDITSEL, 0, MAKELPARAM(3, 3));
        Command(IdComboBox, CBN_EDITUPDATE, combo);
        EXPECT_EQ(WindowText(combo), "alpha");
        DWORD start = 0, end = 0;
        SendMessageA(combo, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        EXPECT_EQ(start, 3u);
        EXPECT_EQ(end, 5u);
        Pump();
        EXPECT_EQ(record.m_choice, u"alpha");

        values.m_typed = 0;
        SetWindowTextA(combo, "be");
        Command(IdComboBox, CBN_EDITUPDATE, combo);
        EXPECT_EQ(WindowText(combo), "be");
    }});
}

TEST_F(PageCommands, RefusedExpressionShowsABoxAndThePageGoesOn)
{
    record.AccessMemberInfo(u"choice").m_restrictedValues = u"noSuchMember";
    HWND page = nullptr;
    const auto boxes = WithPages(record, {[&](RootWindow&) {
        page = record.m_hwnd;
        Command(IdComboBox, CBN_SETFOCUS, Control(u"choice"));
        SendMessageA(Control(u"enabled"), BM_CLICK, 0, 0);
        EXPECT_FALSE(record.m_enabled);
    }});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].owner, page);
    EXPECT_EQ(boxes[0].type & 0xF0, static_cast<UINT>(MB_ICONINFORMATION));
    EXPECT_NE(boxes[0].text.find("noSuchMember"), std::string::npos);
}

TEST_F(PageCommands, NestedLinkSelectsItsPageAndTheTreeTakesTheFocus)
{
    WithPages(record, {
        [&](RootWindow&) { Command(IdLink, STN_CLICKED, LinkTo(record.m_child)); },
        [&](RootWindow& window) {
            EXPECT_EQ(window.m_currentPage, &record.m_child);
            EXPECT_EQ(GetFocus(), window.m_navigationTree);
        },
    });
}

// The password link opens the dialog over the main window; after OK the summary beside the link
// reads "set" and the settings are modified.
TEST_F(PageCommands, PasswordLinkOpensTheDialogAndRefreshesTheSummary)
{
    WithPages(record, {[&](RootWindow& window) {
        HWND summary = record.AccessMemberInfo(u"secret").m_extraControl;
        ASSERT_NE(summary, nullptr);
        EXPECT_EQ(WindowText(summary), "not set");
        ModalSteps dialog({[&] {
            HWND box = FindWindowExA(window.m_window, nullptr, "#32770", "Secret");
            ASSERT_NE(box, nullptr);
            TypeText(GetDlgItem(box, PasswordEditId), "pw");
            TypeText(GetDlgItem(box, ConfirmEditId), "pw");
            SendMessageA(GetDlgItem(box, PasswordOkId), BM_CLICK, 0, 0);
        }});
        Command(IdLink, STN_CLICKED, LinkTo(record.m_secret));
        EXPECT_EQ(dialog.StepsRun(), 1u);
        EXPECT_EQ(WindowText(summary), "set");
        EXPECT_TRUE(window.IsModified());
    }});
}

std::filesystem::path FreshDirectory()
{
    std::random_device random;
    const auto path = std::filesystem::temp_directory_path() /
                      ("pagecmd-browse-" + std::to_string(random()) + "-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::create_directories(path);
    return path;
}

// Browsing asks the layer's file dialog (answered here by its responder with real paths); the
// chosen path fills the control and is stored exactly; Cancel changes nothing.
TEST_F(PageCommands, BrowseLinksFillTheControlWithTheChosenPath)
{
    const std::filesystem::path directory = FreshDirectory();
    const std::string file = (directory / "key.pub").string();
    std::ofstream(file) << "key\n";
    std::vector<platform::FileDialogRequest> requests;
    std::optional<std::string> answer;
    auto previous = platform::SetFileDialogResponder([&](const platform::FileDialogRequest& request) {
        requests.push_back(request);
        return answer;
    });
    HWND page = nullptr;
    WithPages(record, {[&](RootWindow& window) {
        page = record.m_hwnd;
        auto browse = [&](const char16_t* name) {
            Command(IdLink, STN_CLICKED, record.AccessMemberInfo(name).m_extraControl);
        };
        answer = file;
        browse(u"keyFile");
        EXPECT_EQ(std::string(record.m_keyFile.begin(), record.m_keyFile.end()), file);
        EXPECT_EQ(WindowText(Control(u"keyFile")), file);
        EXPECT_TRUE(window.IsModified());
        answer = directory.string();
        browse(u"folder");
        EXPECT_EQ(std::string(record.m_folder.begin(), record.m_folder.end()), directory.string());
        answer.reset();
        browse(u"keyFile");
        EXPECT_EQ(std::string(record.m_keyFile.begin(), record.m_keyFile.end()), file);
    }});
    platform::SetFileDialogResponder(previous);
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_FALSE(requests[0].folder);
    EXPECT_EQ(requests[0].owner, page);
    EXPECT_TRUE(requests[1].folder);
    EXPECT_EQ(requests[1].title, "Root folder");
    std::filesystem::remove_all(directory);
}

// Load Defaults asks first; OK resets this page (the nested page keeps its value) or, with the box
// checked, every page below it too.
TEST_F(PageCommands, LoadDefaultsResetsThisPageOrAllBelowIt)
{
    struct Row {
        bool allPages;
        DWORD childCount;
    };
    for (const Row row : {Row{false, 7}, Row{true, 5}}) {
        Probe tree;
        tree.m_port = 8022;
        tree.m_child.m_count = 7;
        WithPages(tree, {[&](RootWindow& window) {
            ModalSteps confirm({[&] {
                HWND dialog = GetParent(tree.m_confirmWarning);
                if (row.allPages)
                    SendMessageA(GetDlgItem(dialog, ResetDescendantsId), BM_CLICK, 0, 0);
                SendMessageA(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
            }});
            MemberPage(tree).OnLoadDefaults();
            EXPECT_EQ(tree.m_port, 22u);
            EXPECT_EQ(WindowText(tree.AccessMemberInfo(u"port").m_control), "22");
            EXPECT_EQ(tree.m_child.m_count, row.childCount);
            EXPECT_TRUE(window.IsModified());
        }});
    }
}

} // namespace
