// The emulator beside libvterm on the same bytes: every cell's character and colours, as the console
// shows them, and the cursor must agree. libvterm's cells are put into console attributes the way
// the console draws a terminal: bold and the bright colours light the intensity bit, reverse
// exchanges the colours and leaves the intensity bits in place.
#include "wembic/tests/TerminalFixture.h"

#include <vterm.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr WORD kAnsiToConsole[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Colour bits 0 to 7 with intensity 8 of one side of a libvterm cell.
WORD ConsoleColour(const VTermColor& colour, bool isDefault, WORD defaultColour)
{
    if (isDefault || !VTERM_COLOR_IS_INDEXED(&colour) || colour.indexed.idx > 15)
        return defaultColour;
    const int index = colour.indexed.idx;
    return WORD(kAnsiToConsole[index % 8] | (index >= 8 ? 8 : 0));
}

WORD ConsoleAttribute(const VTermScreenCell& cell)
{
    const WORD fg = ConsoleColour(cell.fg, VTERM_COLOR_IS_DEFAULT_FG(&cell.fg), 7);
    const WORD bg = ConsoleColour(cell.bg, VTERM_COLOR_IS_DEFAULT_BG(&cell.bg), 0);
    WORD attribute = WORD(fg | bg << 4 | (cell.attrs.bold ? FOREGROUND_INTENSITY : 0));
    if (cell.attrs.reverse)
        attribute = WORD((attribute & 0x88) | (attribute & 0x07) << 4 | (attribute & 0x70) >> 4);
    return attribute;
}

// A cell as its character and its attribute in hex.
std::string CellText(char32_t c, WORD attribute)
{
    char hex[8];
    std::snprintf(hex, sizeof hex, ":%02x ", unsigned(attribute));
    std::string out;
    qlr::AppendUtf8(out, c ? char16_t(c) : u' ');
    return out + hex;
}

// Rows of cells joined by "|", each without its trailing default blanks, the trailing empty rows
// dropped, then the cursor.
std::string ScreenText(const std::vector<std::string>& rows, int column, int row)
{
    const std::string blank = CellText(u' ', 7);
    std::string out;
    for (std::string text : rows) {
        while (text.size() >= blank.size() && text.compare(text.size() - blank.size(), blank.size(), blank) == 0)
            text.resize(text.size() - blank.size());
        out += text + "|";
    }
    while (out.size() >= 2 && out.compare(out.size() - 2, 2, "||") == 0)
        out.pop_back();
    return out + "cursor " + std::to_string(column) + "," + std::to_string(row);
}

class ReferenceScreen : public TerminalFixture, public testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        TerminalFixture::SetUp();
        m_vterm = vterm_new(kRows, kColumns);
        vterm_set_utf8(m_vterm, 1);
        m_screen = vterm_obtain_screen(m_vterm);
        vterm_screen_reset(m_screen, 1);
    }
    void TearDown() override
    {
        vterm_free(m_vterm);
        TerminalFixture::TearDown();
    }

    void FeedBoth(const std::string& bytes)
    {
        Feed(bytes);
        vterm_input_write(m_vterm, bytes.data(), bytes.size());
    }
    std::string Ours()
    {
        std::vector<std::string> rows;
        for (int y = 0; y < kRows; ++y) {
            const COORD at{0, SHORT(m_emulator->OriginRow() + y)};
            std::u16string text(size_t(kColumns), u' ');
            std::vector<WORD> attributes(static_cast<size_t>(kColumns));
            DWORD read = 0;
            ReadConsoleOutputCharacterW(m_emulator->ActiveOutput(), reinterpret_cast<LPWSTR>(text.data()), kColumns, at, &read);
            ReadConsoleOutputAttribute(m_emulator->ActiveOutput(), attributes.data(), kColumns, at, &read);
            rows.emplace_back();
            for (int x = 0; x < kColumns; ++x)
                rows.back() += CellText(text[size_t(x)], attributes[size_t(x)]);
        }
        const COORD cursor = m_emulator->Cursor();
        return ScreenText(rows, cursor.X, cursor.Y);
    }
    std::string Theirs()
    {
        std::vector<std::string> rows;
        for (int y = 0; y < kRows; ++y) {
            rows.emplace_back();
            for (int x = 0; x < kColumns; ++x) {
                VTermScreenCell cell{};
                vterm_screen_get_cell(m_screen, VTermPos{y, x}, &cell);
                rows.back() += CellText(cell.chars[0], ConsoleAttribute(cell));
            }
        }
        VTermPos cursor{};
        vterm_state_get_cursorpos(vterm_obtain_state(m_vterm), &cursor);
        return ScreenText(rows, cursor.col, cursor.row);
    }

    VTerm* m_vterm = nullptr;
    VTermScreen* m_screen = nullptr;
};

TEST_P(ReferenceScreen, ShowsWhatTheReferenceShows)
{
    FeedBoth(GetParam());
    EXPECT_EQ(Ours(), Theirs());
}

// Several numbers in one attribute sequence apply from left to right. Each case starts from bold
// yellow on blue, shows a cell in it, then the cell the sequence gives.
INSTANTIATE_TEST_SUITE_P(
    AttributeNumbers, ReferenceScreen,
    testing::Values("\x1b[1;33;44ma\x1b[1;0mb", "\x1b[1;33;44ma\x1b[31;0mb", "\x1b[1;33;44ma\x1b[1;22mb",
                    "\x1b[1;33;44ma\x1b[0;1mb", "\x1b[1;33;44ma\x1b[31;39mb", "\x1b[1;33;44ma\x1b[41;49mb",
                    "\x1b[1;33;44ma\x1b[4;24mb", "\x1b[1;33;44ma\x1b[7;27mb", "\x1b[1;33;44ma\x1b[27;7mb",
                    "\x1b[1;33;44ma\x1b[22;1mb", "\x1b[1;33;44ma\x1b[1;31;0;32mb", "\x1b[1;33;44ma\x1b[1;mb",
                    "\x1b[1;33;44ma\x1b[;1mb", "\x1b[1;33;44ma\x1b[0;7;27;1;22;35mb", "a\x1b[1;31;44mb\x1b[mc"));

} // namespace
