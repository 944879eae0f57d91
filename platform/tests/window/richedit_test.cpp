// The rich edit: streamed text and RTF read back by messages, malformed RTF refused whole, selection
// formats, links offered to the parent, line counts and scrolling.
#include "window_test_support.h"

#include <richedit.h>
#include <window_layer.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QMouseEvent>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Sends a rich edit control the messages a program would and reads back its text, formats,
// colours, links and scroll position. Stream feeds it bytes through a callback in small pieces,
// Range fetches text, and FormatOf selects a range to ask for its format, so it also moves the
// selection. The library has to be loaded before a control is created, since loading it is what
// provides the window class. The link tests add a parent that records each link notice and answers
// with a value the test chooses.
struct StreamSource {
    std::string bytes;
    std::size_t at = 0;
    LONG piece = 7;  // small pieces, so that tokens and characters straddle them
};

DWORD CALLBACK HandOut(DWORD_PTR cookie, LPBYTE buffer, LONG capacity, LONG* written)
{
    // The cookie is the address of the StreamSource in Stream, which stays alive because
    // SendMessageA returns only after the streaming is over.
    auto& source = *reinterpret_cast<StreamSource*>(cookie);
    // The smallest of what is left, the room in the buffer and the piece size. 19 bytes go out as
    // 7, 7 and 5; the next call gives 0, which with a return of 0 means the end.
    const std::size_t count = std::min<std::size_t>({source.bytes.size() - source.at, static_cast<std::size_t>(capacity),
                                                     static_cast<std::size_t>(source.piece)});
    std::memcpy(buffer, source.bytes.data() + source.at, count);
    source.at += count;
    *written = static_cast<LONG>(count);
    return 0;
}

// The message's own answer beside the error the control left in the EDITSTREAM, since a refusal
// shows in both.
struct StreamResult {
    LRESULT read;
    DWORD error;
};

StreamResult Stream(HWND edit, const std::string& bytes, WPARAM format)
{
    StreamSource source{bytes};
    EDITSTREAM stream{reinterpret_cast<DWORD_PTR>(&source), 0, HandOut};
    const LRESULT read = SendMessageA(edit, EM_STREAMIN, format, reinterpret_cast<LPARAM>(&stream));
    return {read, stream.dwError};
}

std::string Range(HWND edit, LONG from = 0, LONG to = -1)
{
    // EM_GETTEXTRANGE is told no buffer size, so the range has to fit these 16384 bytes. An end of
    // -1 means the whole text.
    std::string buffer(4 * 4096, '\0');
    TEXTRANGEA range{{from, to}, buffer.data()};
    const LRESULT length = SendMessageA(edit, EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&range));
    // The answer counts bytes: the accented word in the first test has 4 characters but comes back
    // as 5 bytes.
    return buffer.substr(0, static_cast<std::size_t>(length));
}

CHARFORMAT2A FormatOf(HWND edit, LONG from, LONG to)
{
    CHARRANGE range{from, to};
    // The format is asked of the selection, and the range stays selected afterwards; a test that
    // inserts text next has to set the caret itself.
    SendMessageA(edit, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
    CHARFORMAT2A format{};
    // The size tells the control which form of the structure it is given, so it is set before
    // sending.
    format.cbSize = sizeof format;
    SendMessageA(edit, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
    return format;
}

bool IsBold(const CHARFORMAT2A& format)
{
    // In the answer a mask bit means that the whole range agrees on the attribute, and the effect
    // bit gives its value. A range that is partly bold therefore counts as not bold.
    return (format.dwMask & CFM_BOLD) && (format.dwEffects & CFE_BOLD);
}

class RichEdit : public testing::Test {
protected:
    void SetUp() override
    {
        // This goes first: without the library the class is not registered and Make would return
        // null.
        library = LoadLibraryA("riched20.dll");
        ASSERT_NE(library, nullptr);
        ShowWindow(parent.window, SW_SHOW);
        edit = Make(WS_VISIBLE | ES_MULTILINE | WS_VSCROLL, 300, 200);
        ASSERT_NE(edit, nullptr);
    }
    void TearDown() override { FreeLibrary(library); }

    HWND Make(DWORD style, int width, int height)
    {
        // For a child window the menu argument is its id; the link test expects this 1000 in the
        // notice's idFrom.
        return CreateWindowExA(WS_EX_STATICEDGE, RICHEDIT_CLASSA, "", WS_CHILD | style, 10, 10, width, height,
                               parent.window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(1000)), nullptr, nullptr);
    }

    HMODULE library = nullptr;
    window_test::Recorder parent{400, 300};
    HWND edit = nullptr;
};

TEST_F(RichEdit, PlainTextStreamsInWithParagraphs)
{
    const StreamResult result = Stream(edit, "one\r\ntwo\nthree\rfour", SF_TEXT);
    // 19 bytes go in, but "\r\n" becomes one paragraph mark: 3 + 1 + 3 + 1 + 5 + 1 + 4 = 18.
    EXPECT_EQ(result.read, 18);
    EXPECT_EQ(result.error, 0u);
    // Inside the control each break is a single "\r", and positions count it as one, so "two" is 4
    // to 7. The window text spells the same break as "\r\n".
    EXPECT_EQ(Range(edit), "one\rtwo\rthree\rfour");
    EXPECT_EQ(window_test::TextOf(edit), "one\r\ntwo\r\nthree\r\nfour");
    EXPECT_EQ(Range(edit, 4, 7), "two");

    const std::u16string wide = u"w\u00e9de";
    // Four UTF-16 units make 8 bytes. Handed out 7 at a time, the last unit is split between two
    // pieces and has to be put together again.
    const std::string bytes(reinterpret_cast<const char*>(wide.data()), wide.size() * 2);
    EXPECT_EQ(Stream(edit, bytes, SF_TEXT | SF_UNICODE).read, 4);
    EXPECT_EQ(Range(edit), "w\xC3\xA9" "de");

    CHARRANGE end{4, 4};
    SendMessageA(edit, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&end));
    // SFF_SELECTION replaces the selection instead of the whole text; with the caret at 4, the
    // end, the words are appended.
    Stream(edit, " more", SF_TEXT | SFF_SELECTION);
    EXPECT_EQ(Range(edit), "w\xC3\xA9" "de more");
}

TEST_F(RichEdit, RtfKeepsBoldColoursAndParagraphs)
{
    const StreamResult result = Stream(edit,
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green128\\blue0;}"
        "{\\*\\generator hidden;}\\b bold\\b0  plain\\par \\cf1 red\\cf2 green\\cf0 auto\\line x\\tab y}trailing",
        SF_RTF);
    EXPECT_EQ(result.error, 0u);
    // One space after a control word only ends it, so of the two after \b0 one is kept. \par,
    // \line and \tab become "\r", "\v" and "\t"; the ignorable group and the text after the last
    // brace vanish.
    EXPECT_EQ(Range(edit), "bold plain\rredgreenauto\vx\ty");
    EXPECT_TRUE(IsBold(FormatOf(edit, 0, 4)));
    EXPECT_FALSE(IsBold(FormatOf(edit, 4, 10)));
    EXPECT_FALSE(FormatOf(edit, 0, 10).dwMask & CFM_BOLD);  // mixed
    // "bold plain" is 0 to 10 and the paragraph mark is 10, so red is 11 to 14, green 14 to 19 and
    // auto 19 to 23.
    const CHARFORMAT2A red = FormatOf(edit, 11, 14);
    EXPECT_TRUE(red.dwMask & CFM_COLOR);
    EXPECT_EQ(red.crTextColor, RGB(255, 0, 0));
    EXPECT_EQ(FormatOf(edit, 14, 19).crTextColor, RGB(0, 128, 0));
    // The colour table starts with an empty entry, so \cf0 means the automatic colour.
    EXPECT_TRUE(FormatOf(edit, 19, 23).dwEffects & CFE_AUTOCOLOR);

    // A document without its closing brace keeps what it has; "{\rtf" texts set as window text are RTF.
    Stream(edit, "{\\rtf \\b WARNING\\b0: Checking", SF_RTF);
    // The colon ends \b0 and stays in the text, because only a space is swallowed; it is the first
    // character that is not bold.
    EXPECT_EQ(Range(edit), "WARNING: Checking");
    EXPECT_TRUE(IsBold(FormatOf(edit, 0, 7)));
    EXPECT_FALSE(FormatOf(edit, 7, 8).dwEffects & CFE_BOLD);
    SetWindowTextA(edit, "{\\rtf1 \\i slanted}");
    EXPECT_EQ(window_test::TextOf(edit), "slanted");
    EXPECT_TRUE(FormatOf(edit, 0, 7).dwEffects & CFE_ITALIC);
}

// The input is a std::string rather than a literal pointer, so that a case can hold a NUL byte.
struct RtfCase {
    const char* name;
    std::string bytes;
    const char* shown;  // null: refused
};

std::string Nested(int depth)
{
    // The depth counts the \rtf1 group itself, so 32 means 31 more braces. All but one group stay
    // open, which is not an error.
    return "{\\rtf1 " + std::string(static_cast<std::size_t>(depth - 1), '{') + "deep}";
}

TEST_F(RichEdit, MalformedRtfIsRefusedWholeAndOtherInputIsIgnored)
{
    const RtfCase cases[] = {
        {"no header", "plain words", nullptr},
        {"nesting too deep", Nested(33), nullptr},
        {"deepest nesting", Nested(32), "deep"},
        {"overlong control word", "{\\rtf1 \\" + std::string(33, 'a') + " x}", nullptr},
        {"longest control word", "{\\rtf1 \\" + std::string(32, 'a') + " x}", "x"},
        {"overlong number", "{\\rtf1 \\b12345678901 x}", nullptr},
        {"number beyond 32 bits", "{\\rtf1 \\b9999999999 x}", nullptr},
        {"sign without digits", "{\\rtf1 \\b- x}", nullptr},
        {"short hex byte", "{\\rtf1 a\\'4", nullptr},
        {"bad hex byte", "{\\rtf1 \\'zz}", nullptr},
        {"binary beyond the data", "{\\rtf1 \\bin100 ab}", nullptr},
        {"negative binary length", "{\\rtf1 \\bin-1 ab}", nullptr},
        {"binary bytes skipped", "{\\rtf1 a\\bin3 {}\\b}", "ab"},
        {"unknown control words", "{\\rtf1 \\frobnicate12 \\pard visible}", "visible"},
        {"ignorable destination", "{\\rtf1 {\\*\\unknown {hidden}}shown}", "shown"},
        {"text after the document", "{\\rtf1 a}}}b", "a"},
        {"trailing backslash", "{\\rtf1 a\\", "a"},
        {"nul bytes", std::string("{\\rtf1 a\0b}", 11), "ab"},
        {"escaped symbols", "{\\rtf1 \\{\\}\\\\\\~x}", "{}\\\xC2\xA0x"},
        {"unicode with fallback", "{\\rtf1 \\u8364?x\\uc2\\u8364\\'80\\'80y}", "\xE2\x82\xAC" "x\xE2\x82\xAC" "y"},
        {"surrogate pair", "{\\rtf1 \\u-10179?\\u-8704?}", "\xF0\x9F\x98\x80"},
        {"code page bytes", "{\\rtf1\\ansi\\ansicpg1252 caf\\'e9}", "caf\xC3\xA9"},
        {"colour index out of range", "{\\rtf1{\\colortbl;\\red1\\green2\\blue3;}\\cf9 x}", "x"},
        {"oversized colour table", "{\\rtf1{\\colortbl" + std::string(300, ';') + "}z}", "z"},
    };
    for (const RtfCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew in each round, so that a refused document can be seen to have left the old text
        // alone.
        SetWindowTextA(edit, "previous");
        const StreamResult result = Stream(edit, c.bytes, SF_RTF);
        if (c.shown) {
            EXPECT_EQ(result.error, 0u);
            EXPECT_EQ(Range(edit), c.shown);
        } else {
            // Refusal is total: nothing counts as read, even when good text came before the fault.
            EXPECT_EQ(result.read, 0);
            EXPECT_EQ(result.error, static_cast<DWORD>(ERROR_INVALID_DATA));
            EXPECT_EQ(Range(edit), "previous");
        }
    }
}

// A return other than 0 stops the stream, and the value itself, 5, comes back in dwError.
DWORD CALLBACK FailingSource(DWORD_PTR, LPBYTE, LONG, LONG*) { return 5; }
// Claims one byte more than the buffer holds. The control has to compare the count with its
// capacity before using it.
DWORD CALLBACK OverclaimingSource(DWORD_PTR, LPBYTE, LONG capacity, LONG* written)
{
    *written = capacity + 1;
    return 0;
}
// Never reports 0 bytes, so only the control's own bound can end the stream.
DWORD CALLBACK EndlessSource(DWORD_PTR, LPBYTE buffer, LONG capacity, LONG* written)
{
    std::memset(buffer, 'a', static_cast<std::size_t>(capacity));
    *written = capacity;
    return 0;
}

TEST_F(RichEdit, FailingStreamsLeaveTheTextAndLongTextsStopAtTheLimit)
{
    struct SourceCase {
        EDITSTREAMCALLBACK callback;
        DWORD error;
    };
    for (const SourceCase& c : {SourceCase{FailingSource, 5}, SourceCase{OverclaimingSource, ERROR_INVALID_DATA},
                                SourceCase{EndlessSource, ERROR_BUFFER_OVERFLOW}}) {
        SetWindowTextA(edit, "kept");
        EDITSTREAM stream{0, 0, c.callback};
        // Each source ends in an error, and then the text set before must survive; no part of what
        // had arrived replaces it.
        EXPECT_EQ(SendMessageA(edit, EM_STREAMIN, SF_TEXT, reinterpret_cast<LPARAM>(&stream)), 0);
        EXPECT_EQ(stream.dwError, c.error);
        EXPECT_EQ(Range(edit), "kept");
    }

    const std::string longText(40000, 'x');
    // A finite text that is too long is cut rather than refused: 40000 characters become 32767,
    // the limit until another is set.
    EXPECT_EQ(Stream(edit, longText, SF_TEXT).read, 32767);
    EXPECT_EQ(GetWindowTextLengthA(edit), 32767);
    // At the limit an insertion adds nothing. After EM_EXLIMITTEXT raises it to 100000, the same
    // stream fits whole.
    SendMessageA(edit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("more"));
    EXPECT_EQ(GetWindowTextLengthA(edit), 32767);
    SendMessageA(edit, EM_EXLIMITTEXT, 0, 100000);
    EXPECT_EQ(Stream(edit, longText, SF_TEXT).read, 40000);
}

TEST_F(RichEdit, SelectionFormatsAndAppendedText)
{
    SetWindowTextA(edit, "hello world");
    CHARRANGE word{6, 11};
    SendMessageA(edit, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&word));
    CHARFORMAT2A format{};
    format.cbSize = sizeof format;
    // The mask chooses what changes; attributes outside it are left as they are.
    format.dwMask = CFM_BOLD | CFM_COLOR;
    format.dwEffects = CFE_BOLD;
    format.crTextColor = RGB(0, 0, 200);
    EXPECT_TRUE(SendMessageA(edit, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format)));
    EXPECT_FALSE(IsBold(FormatOf(edit, 0, 5)));
    EXPECT_TRUE(IsBold(FormatOf(edit, 6, 11)));
    EXPECT_EQ(FormatOf(edit, 6, 11).crTextColor, RGB(0, 0, 200));

    // Appending as a console does: caret at the end, the format for what comes, then the text.
    const LONG end = GetWindowTextLengthA(edit);
    // FormatOf has left "world" selected, so without this EM_REPLACESEL would overwrite it.
    SendMessageA(edit, EM_SETSEL, end, end);
    CHARFORMATA error{};
    error.cbSize = sizeof error;
    // Bold is in the mask but not in the effects, which switches it off; otherwise the new text
    // could take it over from "world".
    error.dwMask = CFM_BOLD | CFM_COLOR;
    error.crTextColor = RGB(255, 50, 0);
    // With nothing selected, the format is kept for the text inserted next.
    SendMessageA(edit, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&error));
    SendMessageA(edit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("\r\nfailed"));
    EXPECT_EQ(Range(edit), "hello world\rfailed");
    // "hello world" is 11 long and "\r\n" counts as one, so "failed" is 12 to 18.
    const CHARFORMAT2A appended = FormatOf(edit, 12, 18);
    EXPECT_FALSE(IsBold(appended));
    EXPECT_EQ(appended.crTextColor, RGB(255, 50, 0));

    format.dwMask = CFM_COLOR;
    // The structure still holds the blue from before; the automatic colour effect makes the
    // control ignore it.
    format.dwEffects = CFE_AUTOCOLOR;
    SendMessageA(edit, EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&format));
    EXPECT_TRUE(FormatOf(edit, 0, 18).dwEffects & CFE_AUTOCOLOR);
    format.cbSize = 12;  // neither form
    EXPECT_FALSE(SendMessageA(edit, EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&format)));
}

TEST_F(RichEdit, BackgroundColourIsPainted)
{
    // The answer is the colour in force before. A wParam of 1 returns to the system colour and
    // ignores lParam, so the second call gives back what the first one set.
    EXPECT_EQ(static_cast<COLORREF>(SendMessageA(edit, EM_SETBKGNDCOLOR, 0, RGB(245, 244, 235))),
              GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(static_cast<COLORREF>(SendMessageA(edit, EM_SETBKGNDCOLOR, 1, 0)), RGB(245, 244, 235));
    SendMessageA(edit, EM_SETBKGNDCOLOR, 0, RGB(10, 200, 30));
    const QImage shown = platform::WidgetOfWindow(edit)->grab().toImage();
    // The control is empty and 300 by 200, so this point lies well clear of any text and inside
    // the frame.
    EXPECT_EQ(shown.pixelColor(150, 150), QColor(10, 200, 30));
}

class RichEditLinks : public RichEdit {
protected:
    void SetUp() override
    {
        RichEdit::SetUp();
        // The text is set before detection is switched on, so the control has to look through text
        // that is already there.
        SetWindowTextA(edit, "see https://example.org/path. and more");
        SendMessageA(edit, EM_AUTOURLDETECT, TRUE, 0);
        // Without this bit the control sends no link notices, as the click test checks by clearing
        // it.
        SendMessageA(edit, EM_SETEVENTMASK, 0, ENM_LINK);
        parent.onNotify = [this](NMHDR& header) -> LRESULT {
            if (header.code != EN_LINK)
                return 0;
            // Only a link notice is really an ENLINK, with the header as its first member, so the
            // code is tested before the cast. It is copied because the original belongs to the
            // sender.
            links.push_back(reinterpret_cast<ENLINK&>(header));
            // 0 leaves the mouse message to the control; anything else says that the parent has
            // dealt with it.
            return veto;
        };
    }

    // A point on the character at `position`, in client coordinates.
    LPARAM PointOn(LONG position)
    {
        POINTL at{};
        SendMessageA(edit, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&at), position);
        // The control gives the top left corner of the character; 2 right and 4 down lands on it
        // instead of on its border.
        return MAKELPARAM(at.x + 2, at.y + 4);
    }

    std::vector<ENLINK> links;
    LRESULT veto = 0;
};

TEST_F(RichEditLinks, ClickOnADetectedLinkIsOfferedToTheParent)
{
    SendMessageA(edit, WM_LBUTTONUP, 0, PointOn(10));
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].msg, static_cast<UINT>(WM_LBUTTONUP));
    EXPECT_EQ(links[0].nmhdr.hwndFrom, edit);
    EXPECT_EQ(links[0].nmhdr.idFrom, 1000u);
    // "see " puts the link at 4, and its 24 characters end at 28. The full stop that follows is
    // left out.
    EXPECT_EQ(Range(edit, links[0].chrg.cpMin, links[0].chrg.cpMax), "https://example.org/path");
    EXPECT_TRUE(FormatOf(edit, 6, 9).dwEffects & CFE_LINK);
    EXPECT_FALSE(FormatOf(edit, 0, 9).dwMask & CFM_LINK);  // partly a link
    EXPECT_FALSE(FormatOf(edit, 0, 3).dwEffects & CFE_LINK);

    SendMessageA(edit, WM_LBUTTONUP, 0, PointOn(1));  // not on the link
    SendMessageA(edit, EM_SETEVENTMASK, 0, ENM_NONE);
    SendMessageA(edit, WM_LBUTTONUP, 0, PointOn(10));
    // Neither click added a notice: the first missed the link, and the second came with link
    // events switched off.
    EXPECT_EQ(links.size(), 1u);
}

TEST_F(RichEditLinks, TheParentsAnswerDecidesWhetherTheControlSeesTheClick)
{
    // Puts the caret at a known place, so that a click the control handles would show as a change.
    SendMessageA(edit, EM_SETSEL, 0, 0);
    veto = 1;
    SendMessageA(edit, WM_LBUTTONDOWN, MK_LBUTTON, PointOn(12));
    SendMessageA(edit, WM_LBUTTONUP, 0, PointOn(12));
    CHARRANGE selection{};
    SendMessageA(edit, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&selection));
    EXPECT_EQ(selection.cpMin, 0);

    veto = 0;
    SendMessageA(edit, WM_LBUTTONDOWN, MK_LBUTTON, PointOn(12));
    SendMessageA(edit, WM_LBUTTONUP, 0, PointOn(12));
    SendMessageA(edit, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&selection));
    // The point is near the left edge of character 12, and the caret may settle on either side of
    // it.
    EXPECT_GE(selection.cpMin, 12);
    EXPECT_LE(selection.cpMin, 13);
    // Press and release are each offered in both rounds, so a veto does not stop later notices.
    EXPECT_EQ(links.size(), 4u);
}

TEST_F(RichEditLinks, RealMouseEventsBecomeLinkNotices)
{
    auto* area = qobject_cast<QAbstractScrollArea*>(platform::WidgetOfWindow(edit));
    ASSERT_NE(area, nullptr);
    const LPARAM on = PointOn(8);
    // PointOn counts from the control's client corner, while the event goes to the viewport inside
    // it, so the viewport's offset is taken off.
    const QPointF inViewport = QPointF(GET_X_LPARAM(on), GET_Y_LPARAM(on)) - area->viewport()->pos();
    QMouseEvent release(QEvent::MouseButtonRelease, inViewport, area->viewport()->mapToGlobal(inViewport),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(area->viewport(), &release);
    window_test::Pump();
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].msg, static_cast<UINT>(WM_LBUTTONUP));
    // The notice covers the whole link from its start at 4, not just character 8, which was hit.
    EXPECT_EQ(links[0].chrg.cpMin, 4);
}

TEST_F(RichEditLinks, TheHandShowsOverLinksUnlessTheParentTakesTheCursor)
{
    const auto cursorOver = [this](LONG position) {
        const LPARAM on = PointOn(position);
        POINT screen{GET_X_LPARAM(on), GET_Y_LPARAM(on)};
        ClientToScreen(edit, &screen);
        // WM_SETCURSOR carries no position, so the real pointer has to be on the character before
        // the message is sent.
        QCursor::setPos(screen.x, screen.y);
        // Starting from the arrow makes a hand that appears, or fails to appear, the work of this
        // message.
        SetCursor(LoadCursorA(nullptr, IDC_ARROW));
        return SendMessageA(edit, WM_SETCURSOR, reinterpret_cast<WPARAM>(edit), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    };
    EXPECT_TRUE(cursorOver(10));
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_HAND));
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].msg, static_cast<UINT>(WM_SETCURSOR));
    veto = 1;
    EXPECT_TRUE(cursorOver(10));
    // The parent's answer keeps the control from setting the hand, and the arrow set beforehand
    // stays.
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_ARROW));
    cursorOver(1);
    EXPECT_NE(GetCursor(), LoadCursorA(nullptr, IDC_HAND));
    // One notice for each of the two calls over the link, and none for the call over plain text.
    EXPECT_EQ(links.size(), 2u);
}

TEST_F(RichEdit, LinesWrapAndScroll)
{
    HWND narrow = Make(WS_VISIBLE | ES_MULTILINE | ES_READONLY, 120, 60);
    std::string text;
    for (int i = 0; i < 30; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    text += "a long last paragraph that has to wrap in a narrow window";
    SetWindowTextA(narrow, text.c_str());
    const LRESULT lines = SendMessageA(narrow, EM_GETLINECOUNT, 0, 0);
    // 30 short lines and the last one make 31 paragraphs; more lines than that can only come from
    // wrapping.
    EXPECT_GT(lines, 31);

    // A hidden control of the same size counts the same lines.
    HWND hidden = Make(ES_MULTILINE | ES_READONLY, 120, 60);
    SetWindowTextA(hidden, text.c_str());
    // The count has to come from the layout at this width, not from having been painted.
    EXPECT_EQ(SendMessageA(hidden, EM_GETLINECOUNT, 0, 0), lines);

    EXPECT_EQ(SendMessageA(narrow, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    // lParam is a number of lines relative to the present position, so the negated first line
    // scrolls back to the top.
    EXPECT_TRUE(SendMessageA(narrow, EM_LINESCROLL, 0, 5));
    EXPECT_EQ(SendMessageA(narrow, EM_GETFIRSTVISIBLELINE, 0, 0), 5);
    SendMessageA(narrow, EM_LINESCROLL, 0, -SendMessageA(narrow, EM_GETFIRSTVISIBLELINE, 0, 0));
    EXPECT_EQ(SendMessageA(narrow, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    SendMessageA(narrow, WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_GT(SendMessageA(narrow, EM_GETFIRSTVISIBLELINE, 0, 0), 25);
    SendMessageA(narrow, EM_SETSEL, 0, 0);
    // The view is still at the bottom from SB_BOTTOM; this brings the caret, just moved to 0, into
    // sight.
    SendMessageA(narrow, EM_SCROLLCARET, 0, 0);
    EXPECT_EQ(SendMessageA(narrow, EM_GETFIRSTVISIBLELINE, 0, 0), 0);

    SetWindowTextA(narrow, "");
    // An empty control still has one line.
    EXPECT_EQ(SendMessageA(narrow, EM_GETLINECOUNT, 0, 0), 1);
}

// As the query console's output asks: no WS_VSCROLL in its style, then ShowScrollBar with
// ES_DISABLENOSCROLL: the bar shows from then on, disabled until the text is longer than the window.
TEST_F(RichEdit, ShowScrollBarKeepsABarDisabledUntilTheTextOverflows)
{
    HWND output = Make(WS_VISIBLE | ES_MULTILINE | ES_READONLY | ES_DISABLENOSCROLL, 200, 80);
    SetWindowTextA(output, "one line\r\n");
    ASSERT_TRUE(ShowScrollBar(output, SB_VERT, TRUE));
    // The layout and the bar are settled in the pump, so the widget is looked at only after it.
    window_test::Pump();
    // ShowScrollBar keeps the style bit in step with the bar, setting it here and clearing it
    // again when the bar is hidden below.
    EXPECT_TRUE(GetWindowLongA(output, GWL_STYLE) & WS_VSCROLL);
    auto* area = qobject_cast<QAbstractScrollArea*>(platform::WidgetOfWindow(output));
    ASSERT_NE(area, nullptr);
    EXPECT_TRUE(area->verticalScrollBar()->isVisible());
    EXPECT_FALSE(area->verticalScrollBar()->isEnabled());
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    SetWindowTextA(output, text.c_str());
    window_test::Pump();
    EXPECT_TRUE(area->verticalScrollBar()->isVisible());
    // Forty lines do not fit in 80 pixels, so the bar that was only visible before can now be
    // used.
    EXPECT_TRUE(area->verticalScrollBar()->isEnabled());
    ASSERT_TRUE(ShowScrollBar(output, SB_VERT, FALSE));
    EXPECT_FALSE(area->verticalScrollBar()->isVisible());
    EXPECT_FALSE(GetWindowLongA(output, GWL_STYLE) & WS_VSCROLL);
}

TEST(RichEditClass, NeedsNoMoreThanItsLibraryName)
{
    // Library names are matched without regard to case; the fixture loads the same one in lower
    // case.
    HMODULE library = LoadLibraryA("RICHED20.DLL");
    ASSERT_NE(library, nullptr);
    // A function that is not found gives null, while the library itself stays loaded and can be
    // freed.
    EXPECT_EQ(GetProcAddress(library, "DllGetVersion"), nullptr);
    EXPECT_TRUE(FreeLibrary(library));
}

} // namespace
