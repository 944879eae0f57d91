// Renderers and cell text: what reaches the terminal for a buffer's cells.
#include <windows.h>

#include "../src/console/cell_text.h"
#include "../src/console/renderer.h"

#include <gtest/gtest.h>

#include <string>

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
