// The editable combo boxes of value lists as a person works them, on a page and in the entry editors:
// a value of the list typed, a prefix that completes, a text that is not in the list (leaving the field
// puts back the last value it had), an item clicked in the open list and one reached with the arrows
// and Enter. The keys typed while the list is open stay in the field; each story ends in the saved file.
#include "StorySteps.h"

#include "ssh2/tallowin/model/Group.h"
#include "ssh2/tallowin/model/SettingsRoot.h"

#include <gtest/gtest.h>

namespace {

using screentest::EditorOnScreen;
using screentest::ListEntry;
using testsupport::DumpLine;
using testsupport::WidgetDump;

bool ListOpen(const WidgetDump& dump)
{
    return !dump.All("row", "QListView", [](const DumpLine&) { return true; }).empty();
}

// An editable combo box of a page or an entry editor, found by its caption.
class ValueField {
public:
    ValueField(EditorOnScreen& editor, std::string caption) : m_editor(editor), m_caption(std::move(caption)) {}

    // Selects the field's text and types over it.
    void TypeOver(const std::string& text)
    {
        ClickText();
        m_editor.X().Key(std::vector<std::string>{"End", "shift+Home"});
        m_editor.AwaitState(m_caption + " focused, its text selected", [&](const WidgetDump& dump) {
            const DumpLine* combo = Combo(dump);
            const auto edits = dump.All("widget", "QLineEdit",
                                        [&](const DumpLine& line) { return combo && line.parent == combo->widget; });
            return !edits.empty() && edits.front()->Has('F') &&
                   (edits.front()->Has('S') || edits.front()->text.empty());
        });
        m_editor.X().Type(text);
    }

    // Waits until the field shows the text, still focused (its list may be open) or left (its list
    // closed).
    void AwaitShown(const std::string& text, bool focused)
    {
        const std::string what = m_caption + " showing \"" + text + (focused ? "\", focused" : "\", left");
        m_editor.AwaitState(what, [&](const WidgetDump& dump) {
            const DumpLine* combo = Combo(dump);
            return combo && combo->text == text && combo->Has('F') == focused && (focused || !ListOpen(dump));
        });
    }

    // Leaves the field with Tab; it then shows the text.
    void TabAway(const std::string& shown)
    {
        m_editor.X().Key("Tab");
        AwaitShown(shown, false);
    }

    // Types a prefix that completes to the value, kept on leaving, then a text that begins no value,
    // after which leaving puts the value back.
    void CompleteThenStray(const std::string& prefix, const std::string& value, const std::string& stray)
    {
        TypeOver(prefix);
        AwaitShown(value, true);
        TabAway(value);
        TypeOver(stray);
        TabAway(value);
    }

    // Opens the list with the field's button and clicks the item.
    void Choose(const std::string& item)
    {
        const auto combo = m_editor.AwaitControl(m_caption, "QComboBox");
        ASSERT_TRUE(combo);
        m_editor.X().Click(combo->box.x + combo->box.width - 8, combo->box.CentreY());
        m_editor.Click(m_editor.Await("the list entry " + item, [&](const WidgetDump& dump) { return ListEntry(dump, item); }));
        AwaitShown(item, true);
    }

    // Clicks into the field's text.
    void ClickText()
    {
        m_editor.Click(m_editor.AwaitControl(m_caption, "QComboBox"));
    }

    // Keys with the focus in the field, then the text it shows with its list closed.
    void Keys(const std::vector<std::string>& keys, const std::string& shown)
    {
        m_editor.X().Key(keys);
        m_editor.AwaitState(m_caption + " showing \"" + shown + "\" with its list closed", [&](const WidgetDump& dump) {
            const DumpLine* combo = Combo(dump);
            return combo && combo->text == shown && combo->Has('F') && !ListOpen(dump);
        });
    }

private:
    const DumpLine* Combo(const WidgetDump& dump) const { return dump.Beside(m_caption, "QComboBox"); }

    EditorOnScreen& m_editor;
    std::string m_caption;
};

// Types the text over the text of the line edit with that caption.
void TypeInto(EditorOnScreen& editor, const std::string& caption, const std::string& text)
{
    screentest::SelectByDoubleClick(editor, editor.AwaitControl(caption, "QLineEdit"));
    editor.X().Type(text);
}

const DumpLine* Button(const WidgetDump& dump, const std::string& window, const std::string& text)
{
    const DumpLine* button = dump.WidgetIn(window, "QPushButton", text);
    return button && button->Has('E') ? button : nullptr;
}

// Clicks the enabled button of the window, and waits for the window to close when `closes` says so.
void ClickIn(EditorOnScreen& editor, const std::string& window, const std::string& text, bool closes = false)
{
    editor.Click(editor.Await(text + " in " + window, [&](const WidgetDump& dump) { return Button(dump, window, text); }));
    if (closes)
        editor.AwaitState(window + " closed", [&](const WidgetDump& dump) { return !dump.Window(window); });
}

constexpr const char* kRepeat = "Textual log file rollover: Repeat time";

void RepeatTime(EditorOnScreen& editor)
{
    editor.OpenPage("Settings/Server/Logging");
    ValueField repeat(editor, kRepeat);
    // "1" opens the list at its entry; the "2" typed then still goes to the field.
    repeat.TypeOver("12");
    repeat.AwaitShown("12", true);
    editor.AwaitState("the open list at 12", [](const WidgetDump& dump) {
        const DumpLine* entry = ListEntry(dump, "12");
        return entry && entry->Has('S');
    });
    repeat.TabAway("12");
    editor.X().Key("alt+q");
    screentest::RunLine(editor, "q server.logging.logFileRolloverRepeatHr");
    EXPECT_EQ(screentest::AnswerTo(editor, "q server.logging.logFileRolloverRepeatHr").substr(0, 3), "12\n");
    editor.X().Key("alt+c");
    editor.OpenPage("Settings/Server/Logging");
    // "2" is a value itself, not completed to "24".
    repeat.CompleteThenStray("2", "2", "5");
    repeat.Choose("8");
    repeat.Keys({"alt+Down", "Up", "Return"}, "6");
    screentest::ClickOk(editor);
}

constexpr const char* kGroupEditor = "Edit existing entry of Windows groups";

// In the editor of the default Windows group, the list at `listRow` of its tree gets a new entry; the
// editor of that entry is the window `entryEditor`.
void OpenEntryOfTheGroup(EditorOnScreen& editor, const std::string& listRow, const std::string& entryEditor)
{
    editor.OpenPage("Settings/Access control/Windows groups");
    editor.DoubleClick(editor.AwaitRow("100"));
    editor.Click(editor.Await("the group's " + listRow, [&](const WidgetDump& dump) -> const DumpLine* {
        const auto rows = dump.All("row", "QTreeWidget", [&](const DumpLine& row) {
            return row.text.rfind("Entry ", 0) == 0 && row.text.size() > listRow.size() &&
                   row.text.compare(row.text.size() - listRow.size() - 1, std::string::npos, "/" + listRow) == 0;
        });
        return rows.empty() ? nullptr : rows.front();
    }));
    ClickIn(editor, kGroupEditor, "Add");
    editor.Await("the entry editor", [&](const WidgetDump& dump) { return dump.Window(entryEditor); });
}

// Commits the entry editor, whose row then shows `row` first, then the group and the settings.
void CommitEntryOfTheGroup(EditorOnScreen& editor, const std::string& entryEditor, const std::string& row)
{
    ClickIn(editor, entryEditor, "OK", true);
    editor.AwaitRow(row);
    ClickIn(editor, kGroupEditor, "OK", true);
    screentest::ClickOk(editor);
}

constexpr const char* kShareEditor = "Adding new entry to Shares to map";

void LocalDrive(EditorOnScreen& editor)
{
    OpenEntryOfTheGroup(editor, "Shares to map", kShareEditor);
    ValueField drive(editor, "Local drive");
    // "Q" completes to "Q:", the second "Q" replaces its ":"; leaving keeps the last value it matched.
    drive.TypeOver("QQ");
    drive.AwaitShown("QQ", true);
    drive.TabAway("Q:");
    drive.CompleteThenStray("e", "E:", "5");
    drive.Choose("F:");
    drive.Keys({"alt+Down", "Down", "Down", "Return"}, "H:");
    CommitEntryOfTheGroup(editor, kShareEditor, "H:");
}

constexpr const char* kRuleEditor = "Adding new entry to Client-2-server";

void ProxyProfileOfRule(EditorOnScreen& editor)
{
    OpenEntryOfTheGroup(editor, "Server-side forwarding: Client-2-server", kRuleEditor);
    TypeInto(editor, "Target host", "intranet");
    ValueField profile(editor, "Proxy profile");
    profile.CompleteThenStray("of", "office", "x");
    profile.Choose("Default");
    profile.Keys({"alt+Down", "Down", "Return"}, "office");
    CommitEntryOfTheGroup(editor, kRuleEditor, "0.0.0.0");
}

constexpr const char* kAccountEditor = "Adding new entry to Virtual accounts";

void VirtualGroup(EditorOnScreen& editor)
{
    editor.OpenPage("Settings/Access control/Virtual accounts");
    ClickIn(editor, "Pellmar Settings", "Add");
    TypeInto(editor, "Virtual account name", "alice");
    ValueField group(editor, "Virtual group");
    group.CompleteThenStray("s", "staff", "nobody");
    group.ClickText();
    group.Keys({"Up"}, "guests");
    ClickIn(editor, kAccountEditor, "OK", true);
    editor.AwaitRow("alice");
    screentest::ClickOk(editor);
}

void AddProfile(SettingsRoot& settings, const char* name)
{
    ProxyProfile* profile = settings.m_proxyProfiles.CreateNew();
    profile->m_profileName = DuDarString(name);
    ASSERT_EQ(settings.m_proxyProfiles.CommitNew(), 0u);
}

void AddVirtualGroup(SettingsRoot& settings, const char16_t* name)
{
    VirtGroup* group = settings.m_access.m_virtGroups.CreateNew();
    group->m_group = name;
    ASSERT_EQ(settings.m_access.m_virtGroups.CommitNew(), 0u);
}

const Group& OnlyWindowsGroup(const SettingsRoot& saved)
{
    EXPECT_EQ(saved.m_access.m_winGroups.EntryCount(), 1u);
    return *saved.m_access.m_winGroups.ElementAt(0);
}

struct ComboStory {
    const char* name;
    screentest::EditorStory story;
};

// A failing story names itself.
void PrintTo(const ComboStory& story, std::ostream* out)
{
    *out << story.name;
}

const ComboStory kComboStories[] = {
    {"RepeatTimeOfTheLoggingPage",
     {[](SettingsRoot& settings) {
          settings.m_server.m_logging.m_logToFile = true;
          settings.m_server.m_logging.m_logFileRolloverByTime = true;
      },
      RepeatTime, 0,
      [](const SettingsRoot& saved) { EXPECT_EQ(saved.m_server.m_logging.m_logFileRolloverRepeatHr, 6); }}},
    {"LocalDriveOfAShare",
     {nullptr, LocalDrive, 0,
      [](const SettingsRoot& saved) {
          const Group& group = OnlyWindowsGroup(saved);
          ASSERT_EQ(group.m_shares.EntryCount(), 1u);
          EXPECT_EQ(group.m_shares.ElementAt(0)->m_localDrive, u"H:");
      }}},
    {"ProxyProfileOfAForwardingRule",
     {[](SettingsRoot& settings) { AddProfile(settings, "office"); }, ProxyProfileOfRule, 0,
      [](const SettingsRoot& saved) {
          const Group& group = OnlyWindowsGroup(saved);
          ASSERT_EQ(group.m_srvSideFwding.m_c2s.EntryCount(), 1u);
          EXPECT_STREQ(group.m_srvSideFwding.m_c2s.ElementAt(0)->m_sTargetHost.c_str(), "intranet");
          EXPECT_STREQ(group.m_srvSideFwding.m_c2s.ElementAt(0)->m_sProxyProfile.c_str(), "office");
      }}},
    {"VirtualGroupOfAVirtualAccount",
     {[](SettingsRoot& settings) {
          AddVirtualGroup(settings, u"staff");
          AddVirtualGroup(settings, u"guests");
      },
      VirtualGroup, 0,
      [](const SettingsRoot& saved) {
          ASSERT_EQ(saved.m_access.m_virtAccounts.EntryCount(), 1u);
          EXPECT_EQ(saved.m_access.m_virtAccounts.ElementAt(0)->m_virtAccount, u"alice");
          EXPECT_EQ(saved.m_access.m_virtAccounts.ElementAt(0)->m_group, u"guests");
      }}},
};

class ValueListComboInput : public testing::TestWithParam<ComboStory> {};

TEST_P(ValueListComboInput, TheStoryEndsInTheSavedFile)
{
    screentest::RunStory(GetParam().story);
}

INSTANTIATE_TEST_SUITE_P(Stories, ValueListComboInput, testing::ValuesIn(kComboStories),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
