// Renderers and cell text: what reaches the terminal for a buffer's cells.
#include <windows.h>

#include "../src/console/box_rows.h"
#include "../src/console/cell_text.h"
#include "../src/console/renderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace platform::console;

void Put(ScreenBuffer& buffer, std::u16string_view text) { buffer.WriteText(text); }

std::string Draw(Renderer& renderer, ScreenBuffer& buffer, COORD terminal)
{
    std::string out;
    renderer.Draw(buffer, terminal, out);
    return out;
}

struct AttributeCase {
    WORD attribute;
    const char* sequence;
};

// Windows bit order (blue 1, green 2, red 4) to the terminal's colour numbers.
const AttributeCase kAttributeCases[] = {
    {0x07, "\x1b[0;37;40m"},
    {FOREGROUND_BLUE, "\x1b[0;34;40m"},
    {FOREGROUND_RED | FOREGROUND_INTENSITY, "\x1b[0;91;40m"},
    {FOREGROUND_GREEN | BACKGROUND_RED | BACKGROUND_INTENSITY, "\x1b[0;32;101m"},
    {0x07 | COMMON_LVB_UNDERSCORE | COMMON_LVB_REVERSE_VIDEO, "\x1b[0;37;40;4;7m"},
};

TEST(CellText, AttributesInWindowsBitOrder)
{
    for (const AttributeCase& c : kAttributeCases) {
        std::string out;
        AppendAttribute(c.attribute, out);
        EXPECT_EQ(out, c.sequence) << c.attribute;
    }
}

TEST(CellText, ControlUnitsAreGlyphsNeverRawBytes)
{
    for (char16_t unit = 0; unit < 0x100; ++unit) {
        std::string out;
        AppendCellText(unit, out);
        for (unsigned char byte : out)
            EXPECT_TRUE(byte >= 0x20 && byte != 0x7F) << int(unit);
    }
    EXPECT_EQ(ShownCharacter(0x1B), U'\u2190');
    EXPECT_EQ(ShownCharacter(0x07), U'\u2022');
    EXPECT_EQ(ShownCharacter(0x9B), U'\uFFFD');
    EXPECT_EQ(ShownCharacter(0xD800), U'\uFFFD');
    EXPECT_EQ(TitleSequence(u"a\x1b]0;x\a\nb"), "\x1b]2;a]0;xb\a");
}

// A cell of the tables below: its unit and its half mark ('<' leading, '>' trailing, ' ' none).
struct MarkedCell {
    char16_t unit;
    char mark;
};

CHAR_INFO CellOf(const MarkedCell& cell)
{
    CHAR_INFO made{};
    made.Char.UnicodeChar = cell.unit;
    made.Attributes = WORD(0x07 | (cell.mark == '<' ? COMMON_LVB_LEADING_BYTE : cell.mark == '>' ? COMMON_LVB_TRAILING_BYTE : 0));
    return made;
}

// The text of shown columns, "_" for a right half.
std::string ColumnsText(const std::vector<ShownColumn>& columns)
{
    std::string text;
    for (const ShownColumn& column : columns) {
        if (column.character == kRightHalf)
            text += '_';
        AppendColumnText(column, text);
    }
    return text;
}

TEST(CellText, EveryCellShowsInOneColumn)
{
    const struct {
        const char* what;
        std::vector<MarkedCell> cells;
        const char* columns;
    } cases[] = {
        {"a wide character over its two halves", {{u'日', '<'}, {u'日', '>'}, {u'x', ' '}}, "日_x"},
        {"a wide character in one cell", {{u'日', ' '}, {u'x', ' '}}, "\uFFFDx"},
        {"a leading half before another character", {{u'日', '<'}, {u'x', ' '}}, "\uFFFDx"},
        {"a trailing half alone", {{u'x', ' '}, {u'日', '>'}}, "x\uFFFD"},
        {"halves of two characters", {{u'日', '<'}, {u'本', '>'}}, "\uFFFD\uFFFD"},
        {"a leading half in the last cell", {{u'x', ' '}, {u'日', '<'}}, "x\uFFFD"},
        {"a narrow character over two halves", {{u'\u2500', '<'}, {u'\u2500', '>'}, {u'x', ' '}}, "\u2500 x"},
        {"a combining character alone", {{u'e', ' '}, {u'\u0301', ' '}}, "e\uFFFD"},
        {"a control unit as its glyph", {{u'\x1b', ' '}}, "\u2190"},
    };
    for (const auto& c : cases) {
        std::vector<CHAR_INFO> cells;
        for (const MarkedCell& cell : c.cells)
            cells.push_back(CellOf(cell));
        std::vector<ShownColumn> columns;
        AppendShownColumns(cells.data(), cells.size(), columns);
        EXPECT_EQ(columns.size(), cells.size()) << c.what;
        EXPECT_EQ(ColumnsText(columns), c.columns) << c.what;
    }
}

TEST(FullScreenRenderer, DrawsTheWindowAndThenOnlyChanges)
{
    ScreenBuffer buffer({80, 300}, {80, 25});
    Put(buffer, u"hello");
    auto renderer = MakeFullScreenRenderer();
    std::string out;
    renderer->Begin(out);
    EXPECT_NE(out.find("\x1b[?1049h"), std::string::npos);
    const std::string first = Draw(*renderer, buffer, {80, 25});
    EXPECT_NE(first.find("hello"), std::string::npos);
    EXPECT_EQ(Draw(*renderer, buffer, {80, 25}).find("hello"), std::string::npos);
    buffer.At(1, 0).Char.UnicodeChar = u'a';
    const std::string change = Draw(*renderer, buffer, {80, 25});
    EXPECT_NE(change.find("\x1b[1;2H"), std::string::npos);
    EXPECT_NE(change.find('a'), std::string::npos);
    EXPECT_EQ(change.find("llo"), std::string::npos);
    // The window moved down the buffer: row 100 is the terminal's first row.
    buffer.At(0, 100).Char.UnicodeChar = u'Z';
    ASSERT_TRUE(buffer.SetWindow({0, 100, 79, 124}));
    const std::string moved = Draw(*renderer, buffer, {80, 25});
    EXPECT_NE(moved.find("\x1b[1;1H\x1b[0;37;40mZ"), std::string::npos);
    out.clear();
    renderer->End(out);
    EXPECT_NE(out.find("\x1b[?1049l"), std::string::npos);
}

// The box covers the middle of the screen; the next draw puts back the covered cells and no others.
TEST(FullScreenRenderer, BoxOverTheScreenAndTheCellsItCoveredAfterIt)
{
    ScreenBuffer buffer({20, 50}, {20, 5});
    Put(buffer, std::u16string(20, u'a') + std::u16string(20, u'b') + std::u16string(20, u'c') +
                    std::u16string(20, u'd'));
    auto renderer = MakeFullScreenRenderer();
    Draw(*renderer, buffer, {20, 5});
    std::string box;
    ASSERT_TRUE(renderer->DrawBox({u"+--+", u"|ok|", u"+--+"}, box));
    EXPECT_NE(box.find("\x1b[2;9H+--+\x1b[3;9H|ok|\x1b[4;9H+--+"), std::string::npos) << box;
    const std::string restored = Draw(*renderer, buffer, {20, 5});
    EXPECT_NE(restored.find("\x1b[2;9H\x1b[0;37;40mbbbb\x1b[3;9Hcccc\x1b[4;9Hdddd"), std::string::npos) << restored;
    EXPECT_EQ(restored.find('a'), std::string::npos) << restored;
    EXPECT_EQ(restored.find("bbbbb"), std::string::npos) << restored;
    EXPECT_EQ(Draw(*renderer, buffer, {20, 5}).find('b'), std::string::npos);
    EXPECT_FALSE(renderer->DrawBox({std::u16string(21, u'-')}, box)) << "wider than the screen";
    EXPECT_FALSE(renderer->DrawBox(std::vector<std::u16string>(6, u"-"), box)) << "higher than the screen";
    EXPECT_FALSE(MakeInlineRenderer()->DrawBox({u"+--+"}, box)) << "inline output leaves boxes to the terminal";
}

TEST(BoxRows, FramedCaptionAndTextThatFitTheScreen)
{
    const struct {
        const char* what;
        std::u16string_view caption;
        std::u16string_view text;
        COORD screen;
        std::vector<std::u16string> rows;
    } cases[] = {
        {"caption and text; the final line end ends the last line", u"Cap", u"one\nlonger line\n", {80, 25},
         {u"┌─────────────┐", u"│ Cap         │", u"├─────────────┤", u"│ one         │", u"│ longer line │",
          u"└─────────────┘"}},
        {"a line wider than the screen allows is broken; the box fills the screen", u"C", u"abcdefgh", {10, 6},
         {u"┌────────┐", u"│ C      │", u"├────────┤", u"│ abcdef │", u"│ gh     │", u"└────────┘"}},
        {"control characters are left out, a tab is a blank", u"A\x1b[31mB", u"x\ty\r\n\x07", {80, 25},
         {u"┌────────┐", u"│ A[31mB │", u"├────────┤", u"│ x y    │", u"└────────┘"}},
        {"one row too many for the screen", u"C", u"abcdefgh", {10, 5}, {}},
        {"no room for the frame", u"C", u"t", {4, 25}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BoxRows(c.caption, c.text, c.screen), c.rows) << c.what;
}

// Wide text written to the buffer reaches the terminal whole, with nothing drawn between its
// halves; a change of either half draws the character again, or what replaced it.
TEST(FullScreenRenderer, WideCharactersWholeAndRedrawnByEitherHalf)
{
    ScreenBuffer buffer({20, 5}, {20, 5});
    Put(buffer, u"A日本語B");
    auto renderer = MakeFullScreenRenderer();
    const std::string first = Draw(*renderer, buffer, {20, 5});
    EXPECT_NE(first.find("\x1b[1;1H\x1b[0;37;40mA日本語B"), std::string::npos) << first;
    EXPECT_EQ(Draw(*renderer, buffer, {20, 5}).find("日"), std::string::npos);

    buffer.At(4, 0) = BlankCell(0x07); // the trailing half of 本
    const std::string broken = Draw(*renderer, buffer, {20, 5});
    EXPECT_NE(broken.find("\x1b[1;4H\x1b[0;37;40m\uFFFD \x1b[0m"), std::string::npos) << broken;
    EXPECT_EQ(broken.find("日"), std::string::npos) << broken;
    EXPECT_EQ(broken.find("語"), std::string::npos) << broken;

    buffer.At(4, 0) = buffer.At(3, 0);
    buffer.At(4, 0).Attributes = WORD(0x07 | COMMON_LVB_TRAILING_BYTE);
    const std::string mended = Draw(*renderer, buffer, {20, 5});
    EXPECT_NE(mended.find("\x1b[1;4H\x1b[0;37;40m本\x1b[0m"), std::string::npos) << mended;

    // The window's right edge cuts the character: its half in the window shows as a stand-in.
    ASSERT_TRUE(buffer.SetWindow({0, 0, 3, 4}));
    const std::string cut = Draw(*renderer, buffer, {20, 5});
    EXPECT_NE(cut.find("\x1b[1;4H\x1b[0;37;40m\uFFFD\x1b[0;30;40m"), std::string::npos) << cut;
}

TEST(InlineRenderer, RowOfTerminalWidthDoesNotBreak)
{
    ScreenBuffer buffer({80, 300}, {80, 25});
    Put(buffer, std::u16string(80, u'x'));
    Put(buffer, u"next");
    auto renderer = MakeInlineRenderer();
    const std::string out = Draw(*renderer, buffer, {80, 25});
    const std::size_t full = out.find(std::string(80, 'x'));
    ASSERT_NE(full, std::string::npos);
    // Straight after the full row: attributes reset, then one line end; no erase at the wrap point.
    EXPECT_EQ(out.substr(full + 80, 6), "\x1b[0m\r\n");
    EXPECT_NE(out.find("next"), std::string::npos);
    std::size_t lineEnds = 0;
    for (std::size_t at = out.find("\r\n"); at != std::string::npos; at = out.find("\r\n", at + 2))
        ++lineEnds;
    EXPECT_EQ(lineEnds, 1u);
}

TEST(InlineRenderer, ScrolledBufferKeepsTheTerminalInStep)
{
    ScreenBuffer buffer({80, 3}, {80, 3});
    auto renderer = MakeInlineRenderer();
    Put(buffer, u"a\nb\nc");
    Draw(*renderer, buffer, {80, 25});
    Put(buffer, u"\nd"); // the buffer scrolls: a leaves it, d is new
    const std::string out = Draw(*renderer, buffer, {80, 25});
    EXPECT_NE(out.find("\r\n\r\x1b[0;37;40md"), std::string::npos);
    EXPECT_EQ(out.find('b'), std::string::npos); // rows already shown are not drawn again
}

TEST(InlineRenderer, WideCharactersWhole)
{
    ScreenBuffer buffer({80, 300}, {80, 25});
    Put(buffer, u"Grüße – 日本語.txt");
    auto renderer = MakeInlineRenderer();
    const std::string out = Draw(*renderer, buffer, {80, 25});
    EXPECT_NE(out.find("Grüße – 日本語.txt\x1b[0m\x1b[K"), std::string::npos) << out;
    EXPECT_NE(out.find("\r\x1b[18C"), std::string::npos) << "the cursor behind the text's 18 columns\n" << out;
}

// A narrower terminal has broken the cursor's row of 70 columns so that the cursor, at column 60,
// stands one row below where the row now begins. The renderer goes up there, clears what the
// terminal made of the row, and draws it again; the rows above are the terminal's.
TEST(InlineRenderer, NarrowerTerminalGetsTheCursorRowAgainFromWhereItBegins)
{
    ScreenBuffer buffer({80, 300}, {80, 25});
    Put(buffer, u"first row\n" + std::u16string(70, u'x'));
    buffer.cursor.X = 60;
    auto renderer = MakeInlineRenderer();
    Draw(*renderer, buffer, {80, 25});
    buffer.FitTerminal({40, 25});
    const std::string narrowed = Draw(*renderer, buffer, {40, 25});
    EXPECT_EQ(narrowed.rfind("\x1b[1A\r\x1b[C\x1b[J\r\x1b[?25l\r\x1b[0;37;40m" + std::string(40, 'x') + "\x1b[0m", 0), 0u)
        << narrowed;
    EXPECT_EQ(narrowed.find("first"), std::string::npos) << narrowed;
    EXPECT_EQ(narrowed.find("\r\n"), std::string::npos) << narrowed;

    // Wider again: the row starts on the cursor's row, and the rows above stay the terminal's.
    buffer.FitTerminal({80, 25});
    buffer.At(50, 1).Char.UnicodeChar = u'y';
    const std::string widened = Draw(*renderer, buffer, {80, 25});
    EXPECT_EQ(widened.rfind("\r\x1b[C\x1b[J\r", 0), 0u) << widened;
    EXPECT_NE(widened.find(std::string(40, 'x') + std::string(10, ' ') + "y"), std::string::npos) << widened;
    EXPECT_EQ(widened.find("first"), std::string::npos) << widened;
    EXPECT_EQ(widened.find("\x1b[1A"), std::string::npos) << widened;
}

// The buffer's width follows the terminal's: a narrower one takes the cells beyond it from the
// buffer. The renderer keeps them and draws them again as the terminal widens, until the row changes.
TEST(InlineRenderer, RowGetsBackTheCellsANarrowerTerminalTookUntilItChanges)
{
    ScreenBuffer buffer({80, 300}, {80, 25});
    Put(buffer, u"first row\n" + std::u16string(39, u'x') + u"日" + std::u16string(30, u'z'));
    auto renderer = MakeInlineRenderer();
    Draw(*renderer, buffer, {80, 25});
    const auto resize = [&](COORD terminal) {
        renderer->Resizing(buffer, terminal);
        buffer.FitTerminal(terminal);
        return Draw(*renderer, buffer, terminal);
    };
    const std::string narrowed = resize({40, 25});
    EXPECT_EQ(buffer.At(39, 1).Char.UnicodeChar, u' ') << "the wide character cut in two";
    EXPECT_EQ(buffer.At(39, 1).Attributes & kHalfMarks, 0);
    EXPECT_NE(narrowed.find(std::string(39, 'x') + "\x1b[0m\x1b[K"), std::string::npos) << narrowed;

    const std::string wider = resize({60, 25});
    EXPECT_NE(wider.find(std::string(39, 'x') + "日" + std::string(19, 'z') + "\x1b[0m"), std::string::npos) << wider;
    const std::string whole = resize({80, 25});
    EXPECT_NE(whole.find(std::string(39, 'x') + "日" + std::string(30, 'z') + "\x1b[0m"), std::string::npos) << whole;
    EXPECT_EQ(Draw(*renderer, buffer, {80, 25}).find('z'), std::string::npos) << "nothing changed";

    resize({40, 25});
    resize({80, 25});
    buffer.At(0, 1).Char.UnicodeChar = u'w';
    const std::string changed = Draw(*renderer, buffer, {80, 25});
    EXPECT_NE(changed.find("w" + std::string(38, 'x') + "\x1b[0m\x1b[K"), std::string::npos) << changed;
    EXPECT_EQ(changed.find('z'), std::string::npos) << changed;
}

// A hidden cursor stands at the start of its row: a terminal that rewraps the row keeps it on the
// row's first line, so a narrower one needs no step up.
TEST(InlineRenderer, HiddenCursorWaitsAtTheStartOfItsRow)
{
    ScreenBuffer buffer({80, 300}, {80, 25});
    Put(buffer, std::u16string(70, u'x'));
    buffer.cursorInfo.bVisible = FALSE;
    auto renderer = MakeInlineRenderer();
    const std::string drawn = Draw(*renderer, buffer, {80, 25});
    EXPECT_EQ(drawn.find("C"), std::string::npos) << drawn;
    buffer.FitTerminal({40, 25});
    const std::string narrowed = Draw(*renderer, buffer, {40, 25});
    EXPECT_EQ(narrowed.rfind("\r\x1b[C\x1b[J\r", 0), 0u) << narrowed;
}

} // namespace
