// Text as a person types it on a German keyboard, with keys added for Greek, CJK and characters above
// U+FFFF: every character reaches a page's edit, an entry editor's edit and the console as typed, and
// the saved file; Alt with a letter types nothing, AltGr types its character, and the mnemonics still
// answer Alt.
#include "EditorOnScreen.h"

#include "ssh2/tallowin/codec/PellmarSettings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using screentest::EditorOnScreen;
using testsupport::DumpLine;
using testsupport::WidgetDump;

// The characters beyond the German layout, each on a key of its own.
constexpr char32_t kAddedKeys[] = U"Ωλ漢字😀𠀀";
constexpr const char* kTypedEditor = "Edit existing entry of Proxy profiles";

bool ShowsText(const WidgetDump& dump, const std::optional<DumpLine>& line, const std::string& text)
{
    const auto same = dump.All("widget", "QLineEdit", [&](const DumpLine& each) { return line && each.widget == line->widget; });
    return !same.empty() && same.front()->text == text;
}

// Clicks into the edit and selects its text with Ctrl+A, so that what is typed next replaces it.
void ClickAndSelectAll(EditorOnScreen& editor, const std::optional<DumpLine>& field)
{
    editor.Click(field);
    editor.X().Key("ctrl+a");
    editor.AwaitState("the field's text selected", [&](const WidgetDump& dump) {
        const DumpLine* focused = dump.Focused();
        return field && focused && focused->widget == field->widget && (focused->Has('S') || focused->text.empty());
    });
}

// Types `before`, then é with the dead acute key, then `after`.
void TypeAround(EditorOnScreen& editor, const std::string& before, const std::string& after)
{
    editor.X().Type(before);
    editor.X().Key(std::vector<std::string>{"dead_acute", "e"});
    editor.X().Type(after);
}

const std::string kDirectory = "\\\\srv\\Überdaten€üé Ωλ漢字😀𠀀";
const std::string kUserName = "Jürgen ßé Ωλ 漢字 😀𠀀";
const std::string kPluginLine = "server.ext.sftpPlugins \"Lögs Ω漢😀𠀀\"";

void TypedIntoPageEditorAndConsole(EditorOnScreen& editor)
{
    ASSERT_TRUE(editor.X().SetKeyboard("de", kAddedKeys));
    editor.OpenPage("Settings/Server/Logging");
    const auto directory = editor.AwaitControl("Textual log file directory", "QLineEdit");
    ClickAndSelectAll(editor, directory);
    TypeAround(editor, "\\\\srv\\Überdaten€ü", " Ωλ漢字😀𠀀");
    editor.AwaitState("the directory typed", [&](const WidgetDump& dump) { return ShowsText(dump, directory, kDirectory); });

    editor.OpenPage("Settings/Proxy profiles");
    editor.DoubleClick(editor.AwaitRow("office"));
    const auto user = editor.AwaitControl("Proxy username", "QLineEdit");
    ClickAndSelectAll(editor, user);
    TypeAround(editor, "Jürgen ß", " Ωλ 漢字 😀𠀀");
    editor.AwaitState("the user name typed", [&](const WidgetDump& dump) { return ShowsText(dump, user, kUserName); });
    editor.Click(editor.Await("the entry editor's OK enabled", [](const WidgetDump& dump) -> const DumpLine* {
        const DumpLine* ok = dump.WidgetIn(kTypedEditor, "QPushButton", "OK");
        return ok && ok->Has('E') ? ok : nullptr;
    }));
    editor.AwaitState("the entry editor closed", [](const WidgetDump& dump) { return !dump.Window(kTypedEditor); });

    editor.Click(editor.AwaitTab("&Query"));
    editor.AwaitState("the console's input focused", [](const WidgetDump& dump) {
        const DumpLine* focused = dump.Focused();
        return focused && focused->className == "QLineEdit" && focused->Has('S');
    });
    for (const std::string& line : {kPluginLine, std::string("q server.logging.logFileDir")}) {
        editor.X().Type(line);
        editor.X().Key("Return");
        editor.AwaitState("the echo of " + line, [&](const WidgetDump&) {
            return editor.ConsoleText().find("> " + line + "\n") != std::string::npos;
        });
    }
    editor.AwaitState("the page's directory in the console's answer", [&](const WidgetDump&) {
        return editor.ConsoleText().find("> q server.logging.logFileDir\n" + kDirectory + "\n") != std::string::npos;
    });
    editor.Click(editor.AwaitWidget("QPushButton", "OK"));
}

// Alt with letters that no mnemonic has, in a page's edit, then AltGr's @ and €; Alt+Q still shows the
// console and Alt+C the pages.
void AltLettersAndAltGr(EditorOnScreen& editor)
{
    ASSERT_TRUE(editor.X().SetKeyboard("de"));
    editor.OpenPage("Settings/Server/Logging");
    const auto directory = editor.AwaitControl("Textual log file directory", "QLineEdit");
    ClickAndSelectAll(editor, directory);
    editor.X().Type("ab");
    editor.X().Key(std::vector<std::string>{"alt+o", "alt+l", "alt+a", "alt+x", "ISO_Level3_Shift+q", "ISO_Level3_Shift+e"});
    editor.AwaitState("only AltGr's characters typed", [&](const WidgetDump& dump) { return ShowsText(dump, directory, "ab@€"); });
    editor.X().Key("alt+q");
    editor.AwaitState("the Query tab chosen by its mnemonic", [](const WidgetDump& dump) {
        const DumpLine* tab = dump.Part("tab", "&Query");
        return tab && tab->Has('S');
    });
    editor.X().Key("alt+c");
    editor.AwaitState("the Configuration tab again, the edit unchanged", [&](const WidgetDump& dump) {
        const DumpLine* tab = dump.Part("tab", "&Configuration");
        return tab && tab->Has('S') && ShowsText(dump, directory, "ab@€");
    });
    editor.Click(editor.AwaitWidget("QPushButton", "OK"));
}

void AddOfficeProfile(SettingsRoot& settings)
{
    ProxyProfile* profile = settings.m_proxyProfiles.CreateNew();
    profile->m_profileName = DuDarString("office");
    ASSERT_EQ(settings.m_proxyProfiles.CommitNew(), 0u);
}

TEST(TypedTextStories, EveryScriptTypedIntoAPageAnEntryEditorAndTheConsoleIsSaved)
{
    screentest::RunStory({AddOfficeProfile, TypedIntoPageEditorAndConsole, 0, [](const SettingsRoot& saved) {
                              EXPECT_EQ(saved.m_server.m_logging.m_logFileDir, u"\\\\srv\\Überdaten€üé Ωλ漢字😀𠀀");
                              EXPECT_EQ(saved.m_server.m_ext.m_sftpPlugins, u"Lögs Ω漢😀𠀀");
                              std::string office;
                              for (std::size_t i = 0; i < saved.m_proxyProfiles.EntryCount(); ++i)
                                  if (std::string(saved.m_proxyProfiles.ElementAt(i)->m_profileName.c_str()) == "office")
                                      office = saved.m_proxyProfiles.ElementAt(i)->m_proxyUsername.c_str();
                              EXPECT_EQ(office, kUserName);
                          }});
}

TEST(TypedTextStories, AltLettersTypeNothingAltGrTypesAndMnemonicsAnswer)
{
    screentest::RunStory({nullptr, AltLettersAndAltGr, 0, [](const SettingsRoot& saved) {
                              EXPECT_EQ(saved.m_server.m_logging.m_logFileDir, u"ab@€");
                          }});
}

} // namespace
