// Filling rich edits with text or RTF, and opening the links clicked in them.
#include "ssh2/tallowin/support/window/RichEditLink.h"
#include "ssh2/tallowin/support/window/RichEditText.h"

#include <shellapi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_richOpened;

void RecordRichOpen(const char* target) { g_richOpened.emplace_back(target); }

class RichEditHelpers : public testing::Test {
protected:
    void SetUp() override
    {
        // Loading the library registers the rich edit window class, so it must come before the
        // edit is created.
        library = LoadLibraryA("riched20.dll");
        ASSERT_NE(library, nullptr);
        parent = CreateWindowExA(0, "Static", "", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
        ShowWindow(parent, SW_SHOW);
        edit = CreateWindowExA(0, RICHEDIT_CLASSA, "", WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_READONLY, 0, 0, 200,
                               60, parent, nullptr, nullptr, nullptr);
        ASSERT_NE(edit, nullptr);
        g_richOpened.clear();
        previousObserver = platform::SetShellOpenObserver(RecordRichOpen);
    }
    void TearDown() override
    {
        platform::SetShellOpenObserver(previousObserver);
        // The edit goes with its parent. This must precede FreeLibrary, because the edit's window
        // procedure lives in that library.
        DestroyWindow(parent);
        FreeLibrary(library);
    }

    // An end of -1 means up to the end of the text. The message returns the number of characters
    // copied, which trims the buffer. The text and its terminator must fit in 4096 bytes.
    std::string Text(LONG from = 0, LONG to = -1)
    {
        std::string buffer(4096, '\0');
        TEXTRANGEA range{{from, to}, buffer.data()};
        return buffer.substr(0, static_cast<std::size_t>(SendMessageA(edit, EM_GETTEXTRANGE, 0,
                                                                      reinterpret_cast<LPARAM>(&range))));
    }

    // The mask bit is set only when the whole range agrees on the attribute, so a partly bold
    // range counts as not bold. The call leaves the range selected.
    bool Bold(LONG from, LONG to)
    {
        SendMessageA(edit, EM_SETSEL, from, to);
        CHARFORMATA format{};
        format.cbSize = sizeof format;
        SendMessageA(edit, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
        return (format.dwMask & CFM_BOLD) && (format.dwEffects & CFE_BOLD);
    }

    // Builds the notification a rich edit would send to its parent but sends nothing. Tests hand
    // it to OpenRichEditLink themselves, which lets them try ranges and messages a real click
    // would not give.
    ENLINK Click(LONG from, LONG to, UINT message = WM_LBUTTONUP)
    {
        ENLINK link{};
        link.nmhdr = NMHDR{edit, 0, EN_LINK};
        link.msg = message;
        link.chrg = CHARRANGE{from, to};
        return link;
    }

    HMODULE library = nullptr;
    HWND parent = nullptr;
    HWND edit = nullptr;
    platform::ShellOpenObserver previousObserver = nullptr;
};

TEST_F(RichEditHelpers, ShorthandRtfIsShownFormatted)
{
    // The text starts with "{\r" instead of a full RTF header, and its brace is never closed.
    EXPECT_TRUE(SetRichEditText(edit, std::string_view("{\\r \\b WARNING\\b0: Checking this option resets pages.")));
    EXPECT_EQ(Text(), "WARNING: Checking this option resets pages.");
    // "WARNING" takes up positions 0 to 7. The colon at 7 comes after \b0 and is plain again.
    EXPECT_TRUE(Bold(0, 7));
    EXPECT_FALSE(Bold(7, 20));
    // The text has no line break, so more than one line means it wraps at the edit's width of 200.
    EXPECT_GT(SendMessageA(edit, EM_GETLINECOUNT, 0, 0), 1);
}

TEST_F(RichEditHelpers, TheFormatDecidesHowATextIsRead)
{
    struct Case {
        const char* text;
        DWORD format;
        const char* shown;
    };
    const Case cases[] = {
        {"{\\rtf1 \\b rich}", 0, "rich"},
        {"{\\r \\b rich}", SF_RTF, "rich"},
        {"{\\r \\b plain}", SF_TEXT, "{\\r \\b plain}"},   // no shorthand for plain text
        {"plain {\\b braces}", 0, "plain {\\b braces}"},
        {"{\\rtf1 x}", SF_TEXT | SF_UNICODE, "{\\rtf1 x}"}, // the stream is ANSI whatever the flag says
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_TRUE(SetRichEditText(edit, std::string_view(c.text), c.format));
        EXPECT_EQ(Text(), c.shown);
    }
    // "zz" is not a hexadecimal byte, so the RTF cannot be read and the failure has to reach the
    // caller.
    EXPECT_FALSE(SetRichEditText(edit, std::string_view("{\\rtf1 \\'zz}")));
    EXPECT_TRUE(SetRichEditText(edit, std::u16string_view(u"wide \u00e9t\u00e9")));
    // Text() reads through the ANSI message, so each e acute comes back as the two bytes C3 A9.
    // The expectation needs UTF-8 as the ANSI code page.
    EXPECT_EQ(Text(), "wide \xC3\xA9t\xC3\xA9");
}

TEST_F(RichEditHelpers, NewTextStartsAtTheFirstLine)
{
    std::string lines;
    for (int i = 0; i < 40; ++i)
        lines += "line\r\n";
    SetRichEditText(edit, std::string_view(lines));
    SendMessageA(edit, WM_VSCROLL, SB_BOTTOM, 0);
    // Without this the last check would also pass if the edit had never scrolled.
    ASSERT_GT(SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    SetRichEditText(edit, std::string_view(lines + "more"));
    EXPECT_EQ(SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
}

// Gives the bytes expected for a text in the ANSI code page. Four bytes per UTF-16 unit leave room
// enough for UTF-8, which needs at most three. As the length is passed explicitly, no terminator
// is written and the result counts text bytes alone.
std::string Ansi(const std::u16string& text)
{
    std::string bytes(text.size() * 4, '\0');
    const int length = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), bytes.data(),
                                           static_cast<int>(bytes.size()), nullptr, nullptr);
    bytes.resize(static_cast<std::size_t>(length));
    return bytes;
}

TEST_F(RichEditHelpers, OnlyWebAndMailLinksOpen)
{
    struct Piece {
        std::u16string text;
        bool opens;
    };
    const Piece pieces[] = {
        {u"https://example.org/\u00e9t\u00e9\u20ac", true},  // more ANSI bytes than characters
        {u"file:///etc/passwd", false},
        {u"javascript:alert(1)", false},
        {u"mailto:someone@example.org", true},
    };
    std::u16string text;
    // Positions count UTF-16 units, not bytes. "see " puts the first link at 4, and its 24 units
    // end at 28, although it takes 28 bytes in UTF-8. After a space and the next "see " the second
    // link starts at 33.
    std::vector<CHARRANGE> ranges;
    for (const Piece& piece : pieces) {
        text += u"see ";
        ranges.push_back({static_cast<LONG>(text.size()), static_cast<LONG>(text.size() + piece.text.size())});
        text += piece.text + u" ";
    }
    SetRichEditText(edit, text);
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        SCOPED_TRACE(i);
        g_richOpened.clear();
        const ENLINK link = Click(ranges[i].cpMin, ranges[i].cpMax);
        EXPECT_EQ(OpenRichEditLink(&link), pieces[i].opens);
        EXPECT_EQ(g_richOpened, pieces[i].opens ? std::vector<std::string>{Ansi(pieces[i].text)} : std::vector<std::string>{});
    }

    g_richOpened.clear();
    const LONG start = ranges[0].cpMin;
    const LONG end = ranges[0].cpMax;
    // Two mouse messages that are not a release, then a reversed range, an empty one, one with a
    // negative start and one reaching far beyond the text.
    const ENLINK refused[] = {
        Click(start, end, WM_LBUTTONDOWN), Click(start, end, WM_MOUSEMOVE), Click(end, start), Click(start, start),
        Click(-1, end), Click(0, 5000),
    };
    for (const ENLINK& link : refused)
        EXPECT_FALSE(OpenRichEditLink(&link));
    EXPECT_FALSE(OpenRichEditLink(nullptr));
    EXPECT_TRUE(g_richOpened.empty());
}

} // namespace
