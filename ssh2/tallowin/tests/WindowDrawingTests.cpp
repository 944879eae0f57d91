// What the editor's windows draw, looked at as a person sees them: the program on an X display of its
// own, real clicks and keys, the widget dump for where the controls are and screenshots for what is
// drawn inside them (a check box's box, the text of a cell or a field).
#include "EditorOnScreen.h"

#include "ssh2/tallowin/codec/ClientKey.h"
#include "ssh2/tallowin/model/Group.h"
#include "ssh2/tallowin/model/SettingsRoot.h"

#include "testsupport/Files.h"
#include "testsupport/editor/KeyFixtures.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <cstdlib>
#include <functional>

namespace windowdrawing {

using screentest::EditorOnScreen;
using testsupport::DumpBox;
using testsupport::DumpLine;
using testsupport::WidgetDump;

constexpr const char* kMainTitle = "Pellmar Settings";
constexpr const char* kConfirmTitle = "Confirm Default Set";
constexpr const char* kGroupEditor = "Edit existing entry of Windows groups";
constexpr const char* kKeyList = "Public keys";
constexpr const char* kKeyDetails = "Edit public Key";

// The box around the pixels inside `area` that differ from `background` by more than a little.
QRect InkIn(const QImage& screen, const DumpBox& area, QColor background)
{
    QRect ink;
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < area.x + area.width; ++x) {
            const QColor c = screen.pixelColor(x, y);
            if (std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                    std::abs(c.blue() - background.blue()) > 120)
                ink |= QRect(x, y, 1, 1);
        }
    return ink;
}

// The box around the pixels that differ between two screenshots inside `area`.
QRect ChangedIn(const QImage& before, const QImage& after, const DumpBox& area)
{
    QRect changed;
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < area.x + area.width; ++x)
            if (before.pixel(x, y) != after.pixel(x, y))
                changed |= QRect(x, y, 1, 1);
    return changed;
}

std::optional<DumpLine> CheckBox(EditorOnScreen& editor, const std::string& caption)
{
    return editor.Await("the check box " + caption, [&](const WidgetDump& dump) { return dump.Widget("QCheckBox", caption); });
}

// A boolean member's caption stands in the label column, its box right of it where the values
// begin: ticking it draws the tick there, nowhere under the caption.
void CheckBoxCaptionLeftOfItsBox(EditorOnScreen& editor)
{
    editor.OpenPage("Settings/Server");
    const auto box = CheckBox(editor, "Omit server version");
    const auto value = editor.AwaitControl("Accept delay (ms)", "QLineEdit");
    ASSERT_TRUE(box && value);
    EXPECT_EQ(box->box.x + box->box.width, value->box.x + 13) << "the box in the value column";
    const QImage before = editor.Screenshot();
    editor.X().Click(box->box.x + 10, box->box.CentreY());  // on the caption
    editor.AwaitState("ticked", [](const WidgetDump& dump) {
        const DumpLine* ticked = dump.Widget("QCheckBox", "Omit server version");
        return ticked && ticked->Has('C');
    });
    QRect tick;
    editor.AwaitState("the tick drawn", [&](const WidgetDump&) {
        tick = ChangedIn(before, editor.Screenshot(), box->box);
        return !tick.isEmpty();
    });
    EXPECT_GE(tick.left(), value->box.x) << "the tick under the caption";
    EXPECT_LT(tick.right(), value->box.x + 13);
    editor.Click(editor.AwaitWidget("QPushButton", "Cancel"));
}

// Centred over the main window, the dialog shows its check box's caption whole on one line; ticking
// it unfolds the warning below.
void ConfirmDefaultSetCentredWithItsWholeCaption(EditorOnScreen& editor)
{
    editor.OpenPage("Settings/Server");
    editor.Click(editor.AwaitWidget("QLabel", "Load Defaults"));
    const auto box = CheckBox(editor, "Reset settings to defaults in all descendent pages in the hierarchy");
    const WidgetDump dump = editor.Dump();
    const DumpLine* dialog = dump.Window(kConfirmTitle);
    const DumpLine* main = dump.Window(kMainTitle);
    ASSERT_TRUE(box && dialog && main);
    EXPECT_NEAR(dialog->box.CentreX(), main->box.CentreX(), 1);
    EXPECT_NEAR(dialog->box.CentreY(), main->box.CentreY(), 1);

    const QImage screen = editor.Screenshot();
    ASSERT_FALSE(screen.isNull());
    const DumpBox caption{box->box.x + 15, box->box.y, box->box.width - 15, box->box.height};
    const QRect ink = InkIn(screen, caption, screen.pixelColor(box->box.x + box->box.width - 1, box->box.y));
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_LE(ink.height(), 12) << "the caption broken into lines it has no room for";
    EXPECT_GE(ink.right(), box->box.x + box->box.width - 12) << "the caption does not reach its end";

    const int folded = dialog->box.height;
    editor.Click(box);
    editor.AwaitState("the warning unfolded", [&](const WidgetDump& now) {
        const DumpLine* grown = now.Window(kConfirmTitle);
        return grown && grown->box.height > folded;
    });
    editor.X().Key("Escape");
    editor.AwaitState("the dialog closed", [](const WidgetDump& now) { return !now.Window(kConfirmTitle); });
    editor.Click(editor.AwaitWidget("QPushButton", "Cancel"));
}

// The list's columns are made centred: each cell's text is centred under its header.
void ListCellsCentredUnderTheirHeaders(EditorOnScreen& editor)
{
    editor.OpenPage("Settings/Server/Bindings");
    const auto row = editor.AwaitRow("0.0.0.0");
    ASSERT_TRUE(row);
    const WidgetDump dump = editor.Dump();
    const auto sections = dump.All("section", "QHeaderView", [](const DumpLine&) { return true; });
    ASSERT_EQ(sections.size(), 2u);
    const QImage screen = editor.Screenshot();
    ASSERT_FALSE(screen.isNull());
    for (const DumpLine* section : sections) {
        const DumpBox cell{section->box.x + 1, row->box.y, section->box.width - 2, row->box.height};
        const QRect ink = InkIn(screen, cell, screen.pixelColor(cell.x, cell.y + 1));
        ASSERT_FALSE(ink.isEmpty()) << section->text;
        const int left = ink.left() - section->box.x, right = section->box.x + section->box.width - 1 - ink.right();
        EXPECT_LE(std::abs(left - right), 3) << section->text << ": " << left << " / " << right;
    }
    editor.Click(editor.AwaitWidget("QPushButton", "Cancel"));
}

bool HasLabel(const WidgetDump& dump, const std::string& text)
{
    return dump.WidgetIn(kKeyList, "QLabel", text) != nullptr;
}

// The key details dialog shows the whole Bubble-Babble text, on two lines; the key list window's
// details go once the key they show is removed.
void KeyDetailsWholeAndGoneWithTheirKey(EditorOnScreen& editor)
{
    editor.OpenPage("Settings/Access control/Windows groups");
    editor.DoubleClick(editor.AwaitRow("100"));
    const auto link = editor.AwaitIn(kGroupEditor, "QLabel", "Public keys");
    ASSERT_TRUE(link);
    editor.X().Click(link->box.x + 10, link->box.CentreY());  // on the link's text
    const auto first = editor.Await("the first key", [](const WidgetDump& dump) -> const DumpLine* {
        const auto rows = dump.All("row", "QTreeWidget", [](const DumpLine& line) { return line.text == "ssh-rsa"; });
        return rows.size() == 2 ? rows.front() : nullptr;
    });
    editor.Click(first);
    editor.AwaitState("the details shown", [](const WidgetDump& dump) { return HasLabel(dump, "MD5 fingerprint:"); });
    editor.Click(editor.AwaitIn(kKeyList, "QPushButton", "Edit"));
    const auto field = editor.Await("the Bubble-Babble field", [](const WidgetDump& dump) -> const DumpLine* {
        for (const DumpLine* line : dump.WidgetsIn(kKeyDetails, ""))
            if (std::count(line->text.begin(), line->text.end(), '-') == 10)
                return line;
        return nullptr;
    });
    ASSERT_TRUE(field);
    const QImage screen = editor.Screenshot();
    ASSERT_FALSE(screen.isNull());
    const DumpBox inside{field->box.x + 3, field->box.y + 3, field->box.width - 6, field->box.height - 6};
    const QRect ink = InkIn(screen, inside, screen.pixelColor(inside.x, inside.y));
    EXPECT_GT(ink.height(), 20) << "the text on one line, cut";
    editor.Click(editor.AwaitIn(kKeyDetails, "QPushButton", "Close"));
    editor.AwaitState("the details dialog closed", [](const WidgetDump& dump) { return !dump.Window(kKeyDetails); });

    editor.Click(first);  // the list takes the keys again
    editor.X().Key("Delete");
    editor.AwaitState("the key removed and its details gone", [](const WidgetDump& dump) {
        const auto rows = dump.All("row", "QTreeWidget", [](const DumpLine& line) { return line.text == "ssh-rsa"; });
        return rows.size() == 1 && !HasLabel(dump, "MD5 fingerprint:") && !HasLabel(dump, "Bubble-Babble:");
    });
    editor.Click(editor.AwaitIn(kKeyList, "QPushButton", "Close"));
    editor.Click(editor.AwaitIn(kGroupEditor, "QPushButton", "Cancel"));
    editor.AwaitState("the group editor closed", [](const WidgetDump& dump) { return !dump.Window(kGroupEditor); });
    editor.Click(editor.AwaitIn(kMainTitle, "QPushButton", "Cancel"));
}

// The default group gets two keys made by the key tool.
void TwoKeysForTheGroup(SettingsRoot& settings)
{
    const keyfixtures::KeyFiles first = keyfixtures::MakeKey("rsa -b 2048", "drawing-first");
    const keyfixtures::KeyFiles second = keyfixtures::MakeKey("rsa -b 1024", "drawing-second");
    ASSERT_FALSE(first.publicKey.empty() || second.publicKey.empty()) << "ssh-keygen made no key";
    ASSERT_GE(settings.m_access.m_winGroups.EntryCount(), 1u);
    Group& group = *settings.m_access.m_winGroups.ElementAt(0);
    for (const keyfixtures::KeyFiles* files : {&first, &second})
        group.m_keys.m_keys.emplace_back(ClientKey::KeyData(testsupport::OneLineBlob(files->publicKey)));
}

struct Drawing {
    const char* name;
    std::function<void(SettingsRoot&)> prepare;
    std::function<void(EditorOnScreen&)> look;
};

const Drawing kDrawings[] = {
    {"CheckBoxCaptionsStandLeftOfTheBoxAtTheValueColumn", nullptr, CheckBoxCaptionLeftOfItsBox},
    {"ConfirmDefaultSetIsCentredOverTheMainWindowWithItsWholeCaption", nullptr, ConfirmDefaultSetCentredWithItsWholeCaption},
    {"ListCellsAreCentredUnderTheirHeaders", nullptr, ListCellsCentredUnderTheirHeaders},
    {"KeyDetailsShowTheWholeBubbleBabbleAndGoWithTheirKey", TwoKeysForTheGroup, KeyDetailsWholeAndGoneWithTheirKey},
};

class WindowDrawing : public testing::TestWithParam<Drawing> {};

TEST_P(WindowDrawing, LooksAsItShould)
{
    const testsupport::TempDir folder("tallowin-drawing");
    const std::filesystem::path file = screentest::WriteSettingsFile(folder.Path(), GetParam().prepare);
    ASSERT_FALSE(file.empty());
    EditorOnScreen editor(folder.Path(), file);
    ASSERT_TRUE(editor.Started());
    GetParam().look(editor);
    EXPECT_EQ(editor.AwaitExit(), 1) << editor.Report();
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowDrawing, testing::ValuesIn(kDrawings),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace windowdrawing
