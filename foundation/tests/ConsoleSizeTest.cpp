// Console-size classes and console bindings on console screen buffers (80 by 25 is the largest
// window without a terminal).
#include "foundation/ConsoleBindings.h"
#include "foundation/ConsoleSize.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

// Runs the size setter, the screen reader and the console bindings against a screen buffer, then
// reads back its size, window and cells. The fixture creates a new buffer of 80 by 300 with an 80
// by 25 window at the top left for each test, so no resize carries over. Failure tests without the
// fixture pass an event handle instead, which is valid but no console. Window edges are inclusive:
// 80 columns run from 0 to 79.
class ConsoleScreen : public testing::Test {
protected:
    void SetUp() override
    {
        m_output = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, 0, nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
        ASSERT_NE(m_output, INVALID_HANDLE_VALUE);
        // The buffer is sized before the window, because a window may not reach beyond its buffer.
        ASSERT_TRUE(SetConsoleScreenBufferSize(m_output, {80, 300}));
        const SMALL_RECT window{0, 0, 79, 24};
        ASSERT_TRUE(SetConsoleWindowInfo(m_output, TRUE, &window));
    }
    void TearDown() override { CloseHandle(m_output); }

    CONSOLE_SCREEN_BUFFER_INFO Info()
    {
        CONSOLE_SCREEN_BUFFER_INFO info{};
        ConsoleScreenInfo read(m_output, info);
        EXPECT_EQ(read.ErrorCode(), 0u);
        return info;
    }
    static void ExpectWindow(const SMALL_RECT& window, SHORT left, SHORT top, SHORT right, SHORT bottom)
    {
        EXPECT_EQ(window.Left, left);
        EXPECT_EQ(window.Top, top);
        EXPECT_EQ(window.Right, right);
        EXPECT_EQ(window.Bottom, bottom);
    }

    HANDLE m_output = nullptr;
};

TEST_F(ConsoleScreen, LargerBufferLeavesTheWindow)
{
    ConsoleSizeSetter setter(m_output, {100, 400}, {80, 25});
    // An empty function name means that no step failed.
    EXPECT_TRUE(setter.FunctionName().empty());
    const CONSOLE_SCREEN_BUFFER_INFO info = Info();
    EXPECT_EQ(info.dwSize.X, 100);
    EXPECT_EQ(info.dwSize.Y, 400);
    ExpectWindow(info.srWindow, 0, 0, 79, 24);
}

TEST_F(ConsoleScreen, NarrowerBufferMovesOnlyTheRightEdge)
{
    // Windows refuses a buffer narrower than its window, so the window has to shrink before the
    // buffer does; its right edge goes from 79 to 59.
    ConsoleSizeSetter setter(m_output, {60, 300}, {60, 25});
    const CONSOLE_SCREEN_BUFFER_INFO info = Info();
    EXPECT_EQ(info.dwSize.X, 60);
    ExpectWindow(info.srWindow, 0, 0, 59, 24);
}

TEST_F(ConsoleScreen, WindowPassingTheLastColumnIsShiftedLeft)
{
    // The buffer has 65 columns and the window is moved to 5 to 64. Widened to 62 from column 5 it
    // would end at 66, two past the last column, so it is shifted to 3 to 64.
    ConsoleSizeSetter narrow(m_output, {65, 300}, {60, 25});
    const SMALL_RECT moved{5, 0, 64, 24};
    ASSERT_TRUE(SetConsoleWindowInfo(m_output, TRUE, &moved));
    narrow.SetWindowSize(m_output, {62, 25});
    ExpectWindow(Info().srWindow, 3, 0, 64, 24);
}

TEST_F(ConsoleScreen, WindowWiderThanTheBufferRaises)
{
    try {
        // No shift can fit 70 columns into 60, so the window call itself fails and is named in the
        // exception.
        ConsoleSizeSetter setter(m_output, {60, 300}, {70, 25});
        FAIL() << "no exception";
    } catch (const KvLib::ConsoleException& e) {
        EXPECT_EQ(e.FunctionName(), widestring(u"SetConsoleWindowInfo()"));
        EXPECT_EQ(e.ErrorCode(), DWORD(ERROR_INVALID_PARAMETER));
    }
}

TEST_F(ConsoleScreen, FailedBufferStepRaisesBeforeTheWindowStepAndKeepsTheShrink)
{
    try {
        // The window first shrinks to 40 columns, then the buffer of 32,767 rows is refused. That
        // leaves a window from 0 to 39 on a buffer still 80 wide.
        ConsoleSizeSetter setter(m_output, {40, 32767}, {40, 25});
        FAIL() << "no exception";
    } catch (const KvLib::ConsoleException& e) {
        EXPECT_EQ(e.FunctionName(), widestring(u"SetConsoleScreenBufferSize()"));
    }
    const CONSOLE_SCREEN_BUFFER_INFO info = Info();
    EXPECT_EQ(info.dwSize.X, 80);
    ExpectWindow(info.srWindow, 0, 0, 39, 24);
}

TEST(ConsoleScreenInfoTest, NotAConsoleRaisesWithTheCallName)
{
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    try {
        ConsoleScreenInfo read(event, info);
        FAIL() << "no exception";
    } catch (const KvLib::ConsoleException& e) {
        EXPECT_EQ(e.FunctionName(), widestring(u"GetConsoleScreenBufferInfo()"));
        EXPECT_EQ(e.ErrorCode(), DWORD(ERROR_INVALID_HANDLE));
    }
    CloseHandle(event);
}

TEST_F(ConsoleScreen, BindingsWriteAndFillCells)
{
    KvLib::Win32Result result;
    DWORD written = 0;
    KvLib::WriteConsoleText(result, true, m_output, widestring(u"h\u00e9llo"), &written);
    // The count is in characters: the accented letter counts once, though it takes two bytes in
    // UTF-8.
    EXPECT_EQ(written, 5u);
    cpstring narrow("ab", 2, CP_UTF8);
    // The count pointer may be null. This text continues at the cursor, which is why the cells
    // read below hold both texts in a row.
    KvLib::WriteConsoleText(result, false, m_output, narrow, nullptr);
    KvLib::FillConsoleOutputChar(result, m_output, u'#', 3, {0, 1}, &written);
    EXPECT_EQ(written, 3u);
    WCHAR cells[8] = {};
    DWORD read = 0;
    ASSERT_TRUE(ReadConsoleOutputCharacterW(m_output, cells, 7, {0, 0}, &read));
    EXPECT_EQ(widestring(cells, 7), widestring(u"h\u00e9lloab"));
    // Four cells are read to show that the fill stopped after three.
    ASSERT_TRUE(ReadConsoleOutputCharacterW(m_output, cells, 4, {0, 1}, &read));
    EXPECT_EQ(widestring(cells, 4), widestring(u"### "));
    EXPECT_EQ(result.ErrorCode(), 0u);
}

TEST_F(ConsoleScreen, CellRectangleThroughKernel32Dll)
{
    // The function type comes from the Windows declaration, so the pointer found by name is called
    // with the right signature.
    auto* write = Kernel32Dll::Instance().Lookup<decltype(::WriteConsoleOutputW)>("WriteConsoleOutputW");
    CHAR_INFO cells[2][3] = {};
    // Fills two rows, abc and def, with the cell's index mixed into its colour to tell the cells
    // apart.
    for (int i = 0; i < 6; ++i) {
        cells[i / 3][i % 3].Char.UnicodeChar = WCHAR(u'a' + i);
        cells[i / 3][i % 3].Attributes = WORD(FOREGROUND_RED | i);
    }
    SMALL_RECT target{78, 10, 80, 11}; // one column beyond the buffer: clipped
    ASSERT_TRUE(write(m_output, &cells[0][0], {3, 2}, {0, 0}, &target));
    // Column 80 does not exist, so the call returns a right edge of 79 and drops c and f; row 11
    // then shows de.
    ExpectWindow(target, 78, 10, 79, 11);
    WCHAR text[2] = {};
    WORD attributes[2] = {};
    DWORD read = 0;
    ASSERT_TRUE(ReadConsoleOutputCharacterW(m_output, text, 2, {78, 11}, &read));
    EXPECT_EQ(widestring(text, 2), widestring(u"de"));
    ASSERT_TRUE(ReadConsoleOutputAttribute(m_output, attributes, 2, {78, 10}, &read));
    EXPECT_EQ(attributes[1], WORD(FOREGROUND_RED | 1));
}

TEST(ConsoleBindings, FailuresNameTheNarrowFunctions)
{
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    KvLib::Win32Result result;
    // The result object is filled before the exception leaves, so name and error code can be read
    // from it afterwards.
    EXPECT_THROW(KvLib::WriteConsoleText(result, true, event, widestring(u"x"), nullptr), KvLib::ConsoleException);
    EXPECT_EQ(result.FunctionName(), widestring(u"WriteConsoleA()"));
    EXPECT_EQ(result.ErrorCode(), DWORD(ERROR_INVALID_HANDLE));
    KvLib::Win32Result fill;
    EXPECT_THROW(KvLib::FillConsoleOutputChar(fill, event, u'x', 1, {0, 0}, nullptr), KvLib::ConsoleException);
    EXPECT_EQ(fill.FunctionName(), widestring(u"FillConsoleOutputCharacterA()"));
    INPUT_RECORD record{};
    try {
        KvLib::ReadConsoleInputRecord read(event, record);
        FAIL() << "no exception";
    } catch (const KvLib::ConsoleException& e) {
        EXPECT_EQ(e.FunctionName(), widestring(u"ReadConsoleInputA()"));
    }
    DWORD count = 0;
    // Unlike the bindings above, this one reports failure through its return value and does not
    // throw.
    EXPECT_FALSE(KvLib::PeekOrReadConsoleInput(false, event, &record, 1, &count, Kernel32Dll::Instance()));
    CloseHandle(event);
}

} // namespace
