// The editor worked with the keyboard: where the focus starts in each window, Enter on the list pages'
// buttons, entry editors that refuse required names left empty, Escape in a confirmation, and keys
// that change nothing. Real keys under Xvfb; the saved file read back with the codec.
#include "EditorOnScreen.h"

#include "ssh2/tallowin/model/SettingsRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>

namespace {

using screentest::EditorOnScreen;
using testsupport::DumpLine;
using testsupport::WidgetDump;

using Find = std::function<const DumpLine*(const WidgetDump&)>;

constexpr const char* kMain = "Pellmar Settings";
constexpr const char* kGroupEditor = "Edit existing entry of Windows groups";

Find ButtonIn(const std::string& title, const std::string& text)
{
    return [=](const WidgetDump& dump) { return dump.WidgetIn(title, "QPushButton", text); };
}

Find ControlBeside(const std::string& caption, const std::string& className)
{
    return [=](const WidgetDump& dump) { return dump.Beside(caption, className); };
}

// The focused widget of the window with that title.
const DumpLine* FocusIn(const WidgetDump& dump, const std::string& title)
{
    for (const DumpLine* line : dump.WidgetsIn(title, ""))
        if (line->Has('F'))
            return line;
    return nullptr;
}

bool IsFocused(const WidgetDump& dump, const Find& target)
{
    const DumpLine* focused = dump.Focused();
    const DumpLine* wanted = target(dump);
    return focused && wanted && focused->widget == wanted->widget;
}

void AwaitFocusOn(EditorOnScreen& editor, const std::string& what, const Find& target)
{
    editor.AwaitState(what + " focused", [&](const WidgetDump& dump) { return IsFocused(dump, target); });
}

// Presses the key until the widget `target` picks has the focus; each press waits for the focus to move.
bool KeyFocusTo(EditorOnScreen& editor, const std::string& key, const std::string& what, const Find& target)
{
    for (int presses = 0; presses < 40; ++presses) {
        const WidgetDump dump = editor.Dump();
        if (IsFocused(dump, target))
            return true;
        const std::string from = dump.Focused() ? dump.Focused()->widget : std::string();
        editor.X().Key(key);
        if (!editor.Await("the focus moved by " + key, [&](const WidgetDump& after) -> const DumpLine* {
                const DumpLine* now = after.Focused();
                return now && now->widget != from ? now : nullptr;
            }))
            return false;
    }
    ADD_FAILURE() << key << " never reached " << what << "\n" << editor.Report();
    return false;
}

bool TabTo(EditorOnScreen& editor, const std::string& what, const Find& target)
{
    return KeyFocusTo(editor, "Tab", what, target);
}

// Waits for the window; its focus must be on a control of its page, not on a button at its foot.
void AwaitOpenedOnItsPage(EditorOnScreen& editor, const std::string& title, const Find& firstControl)
{
    editor.AwaitState(title + " open with the focus on its page's first control", [&](const WidgetDump& dump) {
        const DumpLine* focused = FocusIn(dump, title);
        const DumpLine* wanted = firstControl(dump);
        return focused && wanted && focused->widget == wanted->widget;
    });
}

void AwaitClosed(EditorOnScreen& editor, const std::string& title)
{
    editor.AwaitState(title + " closed", [&](const WidgetDump& dump) { return !dump.Window(title); });
}

bool Enabled(const WidgetDump& dump, const Find& target)
{
    const DumpLine* line = target(dump);
    return line && line->Has('E');
}

// The main window comes up with its tree focused, so Down moves to the next page.
void TreeFocusedAtStart(EditorOnScreen& editor)
{
    editor.AwaitState("the tree focused on Settings", [](const WidgetDump& dump) {
        const DumpLine* focused = dump.Focused();
        const DumpLine* row = dump.Part("row", "Settings");
        return focused && focused->className == "QTreeWidget" && row && row->Has('S');
    });
    editor.X().Key("Down");
    editor.AwaitState("the Server page shown, the tree still focused", [](const WidgetDump& dump) {
        const DumpLine* focused = dump.Focused();
        const DumpLine* row = dump.Part("row", "Settings/Server");
        return focused && focused->className == "QTreeWidget" && row && row->Has('S') &&
               dump.Beside("Accept delay (ms)", "QLineEdit");
    });
}

// The key moves the focus to the list button, Enter on it opens the profile editor on the profile's
// name; the name typed, Enter on the editor's OK puts the row in the list.
void ProfileNamedThroughEnter(EditorOnScreen& editor, const std::string& key, const std::string& button,
                              const std::string& title, const std::string& name)
{
    ASSERT_TRUE(KeyFocusTo(editor, key, button, ButtonIn(kMain, button)));
    editor.X().Key("Return");
    AwaitOpenedOnItsPage(editor, title, ControlBeside("Profile name", "QLineEdit"));
    editor.X().Type(name);
    ASSERT_TRUE(KeyFocusTo(editor, "shift+Tab", title + "'s OK", ButtonIn(title, "OK")));
    editor.X().Key("Return");
    AwaitClosed(editor, title);
    editor.AwaitRow(name);
}

// Enter on a list page's buttons clicks them, in the main window and in an entry editor; the
// editors open on their page's first control, and as each closes the focus is back where it was.
// Enter in a page's edit moves on. The change made first is saved with the rest.
void EnterOnListButtons(EditorOnScreen& editor)
{
    TreeFocusedAtStart(editor);
    const Find delay = ControlBeside("Accept delay (ms)", "QLineEdit");
    ASSERT_TRUE(TabTo(editor, "Accept delay", delay));
    editor.X().Type("444");
    editor.X().Key("Return");
    editor.AwaitState("Enter moved on with the value kept", [&](const WidgetDump& dump) {
        const DumpLine* field = delay(dump);
        return field && field->text == "444" && !IsFocused(dump, delay) && Enabled(dump, ButtonIn(kMain, "OK"));
    });

    editor.OpenPage("Settings/Access control/Windows groups");
    ASSERT_TRUE(TabTo(editor, "Edit", ButtonIn(kMain, "Edit")));
    editor.X().Key("Return");
    AwaitOpenedOnItsPage(editor, kGroupEditor, ControlBeside("Priority", "QLineEdit"));
    editor.X().Type("150");
    // A list in the entry editor: Enter on its Add opens the share editor, Escape closes it again.
    editor.OpenPage("Entry 1 in Windows groups/Shares to map");
    ASSERT_TRUE(TabTo(editor, "the editor's Add", ButtonIn(kGroupEditor, "Add")));
    editor.X().Key("Return");
    const std::string shareEditor = "Adding new entry to Shares to map";
    editor.AwaitState("the share editor open with the focus in its page", [&](const WidgetDump& dump) {
        const DumpLine* focused = FocusIn(dump, shareEditor);
        return focused && focused->className != "QPushButton";
    });
    editor.X().Key("Escape");
    AwaitClosed(editor, shareEditor);
    AwaitFocusOn(editor, "the editor's Add again", ButtonIn(kGroupEditor, "Add"));
    ASSERT_TRUE(TabTo(editor, "the editor's OK", ButtonIn(kGroupEditor, "OK")));
    editor.X().Key("Return");
    AwaitClosed(editor, kGroupEditor);
    editor.AwaitRow("150");
    AwaitFocusOn(editor, "the main window's Edit again", ButtonIn(kMain, "Edit"));

    // Enter on Add opens the adding editor; Escape closes it and adds nothing.
    ASSERT_TRUE(KeyFocusTo(editor, "shift+Tab", "Add", ButtonIn(kMain, "Add")));
    editor.X().Key("Return");
    const std::string groupAdder = "Adding new entry to Windows groups";
    AwaitOpenedOnItsPage(editor, groupAdder, ControlBeside("Priority", "QLineEdit"));
    editor.X().Key("Escape");
    AwaitClosed(editor, groupAdder);
    AwaitFocusOn(editor, "Add again", ButtonIn(kMain, "Add"));

    const std::string profileEditor = "Edit existing entry of Proxy profiles";
    editor.OpenPage("Settings/Proxy profiles");
    editor.Click(editor.AwaitRow("office"));
    ProfileNamedThroughEnter(editor, "Tab", "Edit", profileEditor, "lab");
    ProfileNamedThroughEnter(editor, "shift+Tab", "Add", "Adding new entry to Proxy profiles", "home");
    // Enter on Remove removes the selected row and opens nothing.
    editor.Click(editor.AwaitRow("spare"));
    ASSERT_TRUE(TabTo(editor, "Remove", ButtonIn(kMain, "Remove")));
    editor.X().Key("Return");
    editor.AwaitState("spare removed, no editor open", [&](const WidgetDump& dump) {
        return !dump.Part("row", "spare") && dump.Part("row", "lab") && !dump.Window(profileEditor);
    });
    ASSERT_TRUE(TabTo(editor, "OK", ButtonIn(kMain, "OK")));
    editor.X().Key("Return");
}

void AddProfiles(SettingsRoot& settings)
{
    for (const char* name : {"office", "spare"}) {
        ProxyProfile* profile = settings.m_proxyProfiles.CreateNew();
        profile->m_profileName = DuDarString(name);
        ASSERT_EQ(settings.m_proxyProfiles.CommitNew(), 0u);
    }
}

void EnterEditsSaved(const SettingsRoot& saved)
{
    EXPECT_EQ(saved.m_server.m_acceptDelayMs, 444u);
    ASSERT_EQ(saved.m_access.m_winGroups.EntryCount(), 1u);
    EXPECT_EQ(saved.m_access.m_winGroups.ElementAt(0)->m_priority, 150u);
    std::set<std::string> profiles;
    for (std::size_t i = 0; i < saved.m_proxyProfiles.EntryCount(); ++i)
        profiles.insert(saved.m_proxyProfiles.ElementAt(i)->m_profileName.c_str());
    EXPECT_EQ(profiles, (std::set<std::string>{"Default", "home", "lab"}));
}

// Whether a balloon (a top-level window without a title) points at the control: the tip of its stem,
// at its top or bottom edge, lies on the control.
bool BalloonAt(const WidgetDump& dump, const Find& control)
{
    const DumpLine* at = control(dump);
    if (!at)
        return false;
    const auto onControl = [at](int y) { return at->box.y <= y && y <= at->box.y + at->box.height; };
    for (const DumpLine* tip : dump.All("widget", "QWidget", [](const DumpLine& line) { return line.parent == "0" && line.text.empty(); })) {
        const bool across = tip->box.x < at->box.x + at->box.width && at->box.x < tip->box.x + tip->box.width;
        if (across && (onControl(tip->box.y) || onControl(tip->box.y + tip->box.height)))
            return true;
    }
    return false;
}

// Clicks the entry editor's OK and waits for the balloon at the control; the editor stays open.
void OkRefused(EditorOnScreen& editor, const std::string& title, const std::string& caption, const std::string& className)
{
    editor.Click(editor.Await(title + "'s OK", ButtonIn(title, "OK")));
    editor.AwaitState("the balloon at " + caption + ", the editor still open", [&](const WidgetDump& dump) {
        return BalloonAt(dump, ControlBeside(caption, className)) && dump.Window(title);
    });
}

void OkAccepted(EditorOnScreen& editor, const std::string& title)
{
    editor.Click(editor.Await(title + "'s OK", ButtonIn(title, "OK")));
    AwaitClosed(editor, title);
}

void CancelEditor(EditorOnScreen& editor, const std::string& title)
{
    editor.Click(editor.Await(title + "'s Cancel", ButtonIn(title, "Cancel")));
    AwaitClosed(editor, title);
}

// Types the text into the control beside the caption, which Tab reaches from where the focus is.
void TypeInto(EditorOnScreen& editor, const std::string& caption, const std::string& className, const std::string& text)
{
    ASSERT_TRUE(TabTo(editor, caption, ControlBeside(caption, className)));
    editor.X().Type(text);
}

void ChooseFromCombo(EditorOnScreen& editor, const std::string& caption, const std::string& entry)
{
    editor.Click(editor.AwaitControl(caption, "QComboBox"));
    editor.Click(editor.Await("the list entry " + entry, [&](const WidgetDump& dump) -> const DumpLine* {
        const auto rows = dump.All("row", "", [&](const DumpLine& row) { return row.text == entry; });
        return rows.empty() ? nullptr : rows.front();
    }));
    editor.AwaitState(entry + " chosen", [&](const WidgetDump& dump) {
        const DumpLine* combo = dump.Beside(caption, "QComboBox");
        return combo && combo->text == entry;
    });
}

// The OK of an entry editor refuses a required name left empty with a balloon at its control and
// keeps the editor open: a virtual group's Windows account (filled in, the group is saved), a virtual
// account added at once (its name, then its group), a Windows account, a Windows group's name once its
// type needs one, and a forwarding rule's proxy profile in a group's editor.
void RequiredNamesRefused(EditorOnScreen& editor)
{
    const std::string virtGroup = "Adding new entry to Virtual groups";
    editor.OpenPage("Settings/Access control/Virtual groups");
    editor.Click(editor.AwaitWidget("QPushButton", "Add"));
    AwaitOpenedOnItsPage(editor, virtGroup, ControlBeside("Group", "QLineEdit"));
    editor.X().Type("staff");
    OkRefused(editor, virtGroup, "Windows account name", "QLineEdit");
    TypeInto(editor, "Windows account name", "QLineEdit", "svc");
    OkAccepted(editor, virtGroup);
    editor.AwaitRow("staff");

    const std::string account = "Adding new entry to Virtual accounts";
    editor.OpenPage("Settings/Access control/Virtual accounts");
    editor.Click(editor.AwaitWidget("QPushButton", "Add"));
    AwaitOpenedOnItsPage(editor, account, ControlBeside("Virtual account name", "QLineEdit"));
    OkRefused(editor, account, "Virtual account name", "QLineEdit");
    editor.Click(editor.AwaitControl("Virtual account name", "QLineEdit"));
    editor.X().Type("alice");
    OkRefused(editor, account, "Virtual group", "QComboBox");
    CancelEditor(editor, account);

    const std::string winAccount = "Adding new entry to Windows accounts";
    editor.OpenPage("Settings/Access control/Windows accounts");
    editor.Click(editor.AwaitWidget("QPushButton", "Add"));
    OkRefused(editor, winAccount, "Windows account name", "QLineEdit");
    CancelEditor(editor, winAccount);

    const std::string winGroup = "Adding new entry to Windows groups";
    editor.OpenPage("Settings/Access control/Windows groups");
    editor.Click(editor.AwaitWidget("QPushButton", "Add"));
    AwaitOpenedOnItsPage(editor, winGroup, ControlBeside("Priority", "QLineEdit"));
    editor.X().Type("130");
    ChooseFromCombo(editor, "Group type", "Local");
    OkRefused(editor, winGroup, "Group", "QLineEdit");
    CancelEditor(editor, winGroup);

    editor.DoubleClick(editor.AwaitRow("100"));
    const std::string rulesRow = "Entry 1 in Windows groups/Server-side forwarding: Client-2-server";
    editor.Click(editor.AwaitRow(rulesRow));
    editor.AwaitState("the rules shown", [&](const WidgetDump& dump) {
        const DumpLine* row = dump.Part("row", rulesRow);
        return row && row->Has('S') && dump.WidgetIn(kGroupEditor, "QLabel", "Client-2-server");
    });
    editor.Click(editor.Await("the editor's Add", ButtonIn(kGroupEditor, "Add")));
    const std::string rule = "Adding new entry to Client-2-server";
    editor.Await("the rule editor", [&](const WidgetDump& dump) { return dump.Window(rule); });
    OkRefused(editor, rule, "Proxy profile", "QComboBox");
    CancelEditor(editor, rule);
    CancelEditor(editor, kGroupEditor);
    editor.Click(editor.Await("OK enabled", [](const WidgetDump& dump) -> const DumpLine* {
        const DumpLine* ok = dump.WidgetIn(kMain, "QPushButton", "OK");
        return ok && ok->Has('E') ? ok : nullptr;
    }));
}

void RequiredNamesSaved(const SettingsRoot& saved)
{
    bool staff = false;
    for (std::size_t i = 0; i < saved.m_access.m_virtGroups.EntryCount(); ++i)
        staff = staff || (saved.m_access.m_virtGroups.ElementAt(i)->m_group == u"staff" &&
                          saved.m_access.m_virtGroups.ElementAt(i)->m_winAccount == u"svc");
    EXPECT_TRUE(staff);
    EXPECT_EQ(saved.m_access.m_virtAccounts.EntryCount(), 0u);
    EXPECT_EQ(saved.m_access.m_winAccounts.EntryCount(), 0u);
    ASSERT_EQ(saved.m_access.m_winGroups.EntryCount(), 1u);
    EXPECT_EQ(saved.m_access.m_winGroups.ElementAt(0)->m_srvSideFwding.m_c2s.EntryCount(), 0u);
}

// A row of the list that shows the text in one of its columns.
const DumpLine* RowWith(const WidgetDump& dump, const std::string& text)
{
    const auto rows = dump.All("row", "", [&](const DumpLine& row) {
        return std::find(row.columns.begin(), row.columns.end(), text) != row.columns.end();
    });
    return rows.empty() ? nullptr : rows.front();
}

// Escape in a confirmation chooses Cancel and leaves the entries; the keyboard then goes on in the main
// window (Tab to the link, Space opens the confirmation again) and Enter takes the box's OK.
void ConfirmationEscaped(EditorOnScreen& editor)
{
    editor.OpenPage("Settings/Access control/Windows accounts");
    const std::string confirm = "Confirm Remove Entries";
    const auto confirmation = [&](const WidgetDump& dump) { return dump.Widget("QMessageBox", confirm); };
    editor.Click(editor.AwaitWidget("QLabel", "Load Defaults"));
    editor.Await("the confirmation", confirmation);
    editor.X().Key("Escape");
    editor.AwaitState("the confirmation gone, the row kept", [&](const WidgetDump& dump) {
        return !confirmation(dump) && RowWith(dump, "bob");
    });
    EXPECT_FALSE(Enabled(editor.Dump(), ButtonIn(kMain, "OK")));
    ASSERT_TRUE(TabTo(editor, "Load Defaults", [](const WidgetDump& dump) { return dump.Widget("QLabel", "Load Defaults"); }));
    editor.X().Key("space");
    editor.Await("the confirmation again", confirmation);
    editor.X().Key("Return");
    editor.AwaitState("the row removed", [&](const WidgetDump& dump) { return !confirmation(dump) && !RowWith(dump, "bob"); });
    editor.Click(editor.Await("OK enabled", [](const WidgetDump& dump) -> const DumpLine* {
        const DumpLine* ok = dump.WidgetIn(kMain, "QPushButton", "OK");
        return ok && ok->Has('E') ? ok : nullptr;
    }));
}

void AddWindowsAccount(SettingsRoot& settings)
{
    Account* account = settings.m_access.m_winAccounts.CreateNew();
    account->m_winAccount = u"bob";
    ASSERT_EQ(settings.m_access.m_winAccounts.CommitNew(), 0u);
}

// Shift on an overview link, and keys that only move the caret, select or copy in "Accept delay" with
// Shift+Tab out of it, change nothing: OK stays disabled. A paste, even of the same text, marks.
void KeysThatChangeNothing(EditorOnScreen& editor)
{
    const Find ok = ButtonIn(kMain, "OK");
    TreeFocusedAtStart(editor);
    editor.X().Key("Up");
    editor.AwaitState("the overview shown", [](const WidgetDump& dump) {
        const DumpLine* row = dump.Part("row", "Settings");
        return row && row->Has('S');
    });
    ASSERT_TRUE(TabTo(editor, "a link on the overview", [](const WidgetDump& dump) -> const DumpLine* {
        const DumpLine* focused = dump.Focused();
        return focused && focused->className == "QLabel" && focused->text != "Load Defaults" ? focused : nullptr;
    }));
    editor.X().Key("shift");
    editor.OpenPage("Settings/Server");
    const Find delay = ControlBeside("Accept delay (ms)", "QLineEdit");
    ASSERT_TRUE(TabTo(editor, "Accept delay", delay));
    editor.X().Key(std::vector<std::string>{"Home", "End", "Left", "Right", "shift+Left", "ctrl+c", "shift+Home", "ctrl+c"});
    ASSERT_TRUE(KeyFocusTo(editor, "shift+Tab", "the control before Accept delay", [&](const WidgetDump& dump) {
        const DumpLine* focused = dump.Focused();
        const DumpLine* field = delay(dump);
        return focused && field && focused->widget != field->widget ? focused : nullptr;
    }));
    EXPECT_FALSE(Enabled(editor.Dump(), ok)) << editor.Report();
    // The whole text was copied last; pasted over itself it marks the settings modified.
    editor.X().Key("Tab");
    AwaitFocusOn(editor, "Accept delay", delay);
    editor.X().Key("ctrl+v");
    editor.AwaitState("OK enabled by the paste", [&](const WidgetDump& dump) { return Enabled(dump, ok); });
    editor.X().Key("Escape");
}

struct KeyboardStory {
    const char* name;
    screentest::EditorStory story;
};

const KeyboardStory kKeyboardStories[] = {
    {"EnterClicksTheFocusedListButtonAndTheEditsAreSaved", {AddProfiles, EnterOnListButtons, 0, EnterEditsSaved}},
    {"EntryEditorOkRefusesRequiredNamesLeftEmpty", {nullptr, RequiredNamesRefused, 0, RequiredNamesSaved}},
    {"EscapeCancelsAConfirmationEnterTakesItsOk",
     {AddWindowsAccount, ConfirmationEscaped, 0,
      [](const SettingsRoot& saved) { EXPECT_EQ(saved.m_access.m_winAccounts.EntryCount(), 0u); }}},
    {"KeysThatChangeNoTextLeaveTheSettingsUnmodified", {nullptr, KeysThatChangeNothing, 1, nullptr}},
};

class KeyboardOnScreen : public testing::TestWithParam<KeyboardStory> {};

TEST_P(KeyboardOnScreen, TheStoryEndsInTheSavedFile)
{
    screentest::RunStory(GetParam().story);
}

INSTANTIATE_TEST_SUITE_P(Stories, KeyboardOnScreen, testing::ValuesIn(kKeyboardStories),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
