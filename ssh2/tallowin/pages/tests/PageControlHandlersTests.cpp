// The value-list combo, the info box and the page control hook on their own.
#include "PageSession.h"
#include "ProbeRecord.h"

#include "ssh2/tallowin/pages/InfoBox.h"
#include "ssh2/tallowin/pages/PageControlHook.h"
#include "ssh2/tallowin/pages/ValueListCombo.h"
#include "ssh2/tallowin/evaluator/Evaluator.h"

#include <win/window_relations.h>
#include <window_layer.h>

#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using pagetest::TextOf;

// Collects the lParam of each EN_KILLFOCUS that reaches the page with control id 0. It is a global
// because a window procedure has no fixture to write to, so the fixture empties it before each
// test.
std::vector<LPARAM> g_killFocusFrom;

LRESULT CALLBACK PageProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The combo is created without a menu handle, so its id is 0. For a control notification
    // lParam is the sending window, which lets a test check that the page hears of the lost focus
    // in the combo's name and not the inner edit's.
    if (message == WM_COMMAND && HIWORD(wParam) == EN_KILLFOCUS && LOWORD(wParam) == 0)
        g_killFocusFrom.push_back(lParam);
    return DefWindowProcA(window, message, wParam, lParam);
}

using pagetest::Pump;

struct ComboPage : testing::Test {
    ComboPage()
    {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = PageProcedure;
        windowClass.lpszClassName = "ValueListPage";
        RegisterClassA(&windowClass);
        page = CreateWindowExA(0, "ValueListPage", "", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
        combo = CreateWindowExA(0, "ComboBox", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, 10, 10, 200, 100, page,
                                nullptr, nullptr, nullptr);
        // A CBS_DROPDOWN combo owns a child of class Edit. The handler goes on that child, since
        // typing and focus messages arrive there and not at the combo.
        edit = FindWindowExA(combo, nullptr, "Edit", nullptr);
        handler = new ValueListCombo;
        // The RefPtr passed on is the only owning reference made here. The plain handler pointer
        // just lets the tests look into its state, so it must not be deleted.
        SubclassWindow(edit, RefPtr<SubclassHandler>(handler));
        for (const char* value : {"aes128-ctr", "aes256-ctr"})
            handler->AddItem(value);
        g_killFocusFrom.clear();
    }
    ~ComboPage() override { DestroyWindow(page); }

    HWND page = nullptr, combo = nullptr, edit = nullptr;
    ValueListCombo* handler = nullptr;
};

TEST_F(ComboPage, AValueOfTheListIsKeptAnyOtherTextRestored)
{
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 2);
    // Messages are sent straight to the edit, so the test needs no real keyboard focus. The edit
    // gains focus with aes128-ctr, the text then becomes aes256-ctr, and losing focus accepts it
    // because the list holds it.
    SetWindowTextA(edit, "aes128-ctr");
    SendMessageA(edit, WM_SETFOCUS, 0, 0);
    SetWindowTextA(edit, "aes256-ctr");
    SendMessageA(edit, WM_KILLFOCUS, 0, 0);
    EXPECT_EQ(TextOf(edit), "aes256-ctr");
    EXPECT_EQ(handler->m_acceptedText, "aes256-ctr");
    // aes999 is not in the list, so losing focus brings back the last accepted text, aes256-ctr.
    SetWindowTextA(edit, "aes999");
    SendMessageA(edit, WM_KILLFOCUS, 0, 0);
    EXPECT_EQ(TextOf(edit), "aes256-ctr");
    SetWindowTextA(edit, "aes999");
    handler->MatchTypedText(false);  // without restore a text not in the list stays and nobody is told
    Pump();
    EXPECT_EQ(TextOf(edit), "aes999");
    // One entry for each of the two WM_KILLFOCUS messages, the accepted one and the restored one.
    // The direct MatchTypedText(false) adds none, and Pump ran first so that a posted notification
    // would have shown up.
    EXPECT_EQ(g_killFocusFrom, (std::vector<LPARAM>{reinterpret_cast<LPARAM>(combo), reinterpret_cast<LPARAM>(combo)}));

    // Only WM_KEYDOWN is sent, without the WM_CHAR that would change the text. The edit therefore
    // still holds aes999 when Reset has emptied the list.
    SendMessageA(edit, WM_KEYDOWN, 'a', 1);
    EXPECT_EQ(handler->m_typed, 1);
    SendMessageA(edit, WM_KEYDOWN, VK_BACK, 1);
    EXPECT_EQ(handler->m_typed, 0);
    handler->Reset();
    EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(TextOf(edit), "aes999");
}

// Height: (line breaks + wrapped lines) x line height + vertical margins + 2.
TEST(InfoBoxHeight, LinesBreaksAndMargins)
{
    // Loading the library registers the RichEdit20A class; without it the box could not be
    // created.
    LoadLibraryA("riched20.dll");
    HWND parent = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
    HWND box = CreateWindowExA(0, "RichEdit20A", "", WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_READONLY, 0, 0, 120,
                               80, parent, nullptr, nullptr, nullptr);
    ASSERT_NE(box, nullptr);
    HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    auto* handler = new InfoBox(RGB(120, 152, 181), RGB(255, 255, 204), font);
    SubclassWindow(box, RefPtr<SubclassHandler>(handler));
    // The line height is measured with the handler's own font, so the expected heights hold
    // whatever size the stock font has on the machine.
    SIZE a{};
    HDC dc = GetDC(box);
    HGDIOBJ previous = SelectObject(dc, font);
    GetTextExtentPoint32A(dc, "A", 1, &a);
    SIZE word{};
    GetTextExtentPoint32A(dc, "wordy", 5, &word);
    SelectObject(dc, previous);
    ReleaseDC(box, dc);
    const INT margins = 16;  // the formatting rectangle is the client area less 8 pixels each side

    // One long word offers no place to break and counts as a single line. With a 13-pixel line the
    // height is 13 + 16 + 2 = 31.
    SetWindowTextA(box, "Supercalifragilisticexpialidociousness");
    EXPECT_EQ(handler->RequiredHeight(), a.cy + margins + 2);

    // Words that fill three lines of the 112-pixel room, and two line breaks.
    const int perLine = std::max<int>(1, 112 / (word.cx + 4));
    std::string text;
    for (int i = 0; i < perLine * 3; ++i)
        text += (i == perLine || i == 2 * perLine) ? "\r\nwordy" : (i ? " wordy" : "wordy");
    SetWindowTextA(box, text.c_str());
    EXPECT_EQ(handler->RequiredHeight(), 5 * a.cy + margins + 2);
    EXPECT_EQ(SendMessageA(box, WM_SETFOCUS, 0, 0), 0);
    DestroyWindow(parent);
}

QImage InfoBoxShown(HWND box)
{
    // Grabbing paints the widget into a pixmap, so the popup parent need not be shown. Pixel 0,0
    // is the window's outer corner, frame included.
    return platform::WidgetOfWindow(box)->grab().toImage();
}

// The one-pixel frame just outside the client area, on all four sides, in the border colour.
void ExpectFramed(HWND box, COLORREF border)
{
    const QImage shown = InfoBoxShown(box);
    RECT window{};
    GetWindowRect(box, &window);
    // The right and bottom of a RECT are exclusive, so the last pixels are w - 1 and h - 1. A 150
    // by 60 box is probed at 149,30 and 75,59, among others.
    const int w = window.right - window.left, h = window.bottom - window.top;
    // Colours are compared as #rrggbb text so that a failure reads easily; RGB(120, 152, 181)
    // becomes #7898b5.
    const std::string expected = QColor(GetRValue(border), GetGValue(border), GetBValue(border)).name().toStdString();
    const QPoint edges[] = {{w / 2, 0}, {0, h / 2}, {w - 1, h / 2}, {w / 2, h - 1}, {0, 0}, {w - 1, h - 1}};
    for (const QPoint& at : edges)
        EXPECT_EQ(shown.pixelColor(at).name().toStdString(), expected) << at.x() << "," << at.y();
}

TEST(InfoBoxBorder, TheFrameIsDrawnInTheBorderColour)
{
    LoadLibraryA("riched20.dll");
    HWND parent = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
    // WS_EX_STATICEDGE reserves the one-pixel non-client edge in which the frame is expected.
    HWND box = CreateWindowExA(WS_EX_STATICEDGE, "RichEdit20A", "", WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_READONLY,
                               10, 10, 150, 60, parent, nullptr, nullptr, nullptr);
    ASSERT_NE(box, nullptr);
    HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    SubclassWindow(box, RefPtr<SubclassHandler>(new InfoBox(RGB(120, 152, 181), RGB(255, 255, 204), font)));
    SetWindowTextA(box, "Help");
    ExpectFramed(box, RGB(120, 152, 181));
    EXPECT_EQ(InfoBoxShown(box).pixelColor(140, 50).name().toStdString(), "#ffffcc");  // inside: the background
    DestroyWindow(parent);
}

// A member's help box on its page, shown by its toggle, wears the colour that goes with the themes.
TEST(InfoBoxBorder, AMemberHelpBoxIsFramed)
{
    probe::Probe record;
    pagetest::WithPages(record, {[&](RootWindow& window) {
        // Looked up inside the step, because the member's button and help box exist only while the
        // page is up.
        const MemberInfo& port = record.AccessMemberInfo(u"port");
        ASSERT_NE(port.m_helpButton, nullptr);
        SendMessageA(port.m_helpButton, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        SendMessageA(port.m_helpButton, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        ASSERT_TRUE(IsWindowVisible(port.m_helpBox));
        ExpectFramed(port.m_helpBox, window.m_themesActive ? RGB(120, 152, 181) : RGB(113, 111, 100));
    }});
}

// Keys that change no text (the edit's own changes are marked from its notifications) leave the
// settings as they were; a paste marks them, even of the text the edit holds.
TEST(PageControlHookMarks, APasteMarksTheSettingsModifiedKeysDoNot)
{
    pagetest::WithEditor({[](RootWindow& window) {
        Evaluator& page = window.Top();
        HWND edit = CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE, 0, 0, 80, 20, page.m_hwnd, nullptr,
                                    nullptr, nullptr);
        SubclassWindow(edit, RefPtr<SubclassHandler>(new PageControlHook(page.m_hwnd)));
        // The list needs a single element type, hence int{'C'} beside the integer VK_ constants.
        for (const int key : {VK_HOME, VK_END, VK_LEFT, VK_RIGHT, VK_SHIFT, VK_CONTROL, int{'C'}, VK_TAB})
            SendMessageA(edit, WM_KEYDOWN, key, 1);
        SendMessageA(edit, WM_CHAR, 'x', 1);
        EXPECT_FALSE(window.IsModified());
        EXPECT_FALSE(IsWindowEnabled(window.m_okButton));
        SendMessageA(edit, WM_PASTE, 0, 0);
        EXPECT_TRUE(window.IsModified());
        EXPECT_TRUE(IsWindowEnabled(window.m_okButton));
    }});
}

} // namespace
