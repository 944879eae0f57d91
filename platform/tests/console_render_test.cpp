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

} // namespace
