// The read-only multi-line edit control, driven by messages: a text too long for its width shown on as
// many lines as it takes (on one, scrolled, with ES_AUTOHSCROLL); made editable, line breaks as "\r\n"
// in its text and positions, the change notices, and in a dialog the keys it hands back.
#include "window_test_support.h"

#include <window_layer.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using window_test::Recorder;
using window_test::TextOf;

HWND MultiLineEditIn(HWND parent, DWORD style, int width = 200, int height = 40)
{
    return CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_MULTILINE | style, 0, 0, width, height,
                           parent, reinterpret_cast<HMENU>(20), nullptr, nullptr);
}

// A read-only one made editable.
HWND EditableMultiLineEditIn(HWND parent, DWORD style)
{
    HWND edit = MultiLineEditIn(parent, ES_READONLY | style);
    SendMessageA(edit, EM_SETREADONLY, FALSE, 0);
    return edit;
}

// A dialog of no items from a template.
HWND DialogOfNoItems()
{
    struct {
        DLGTEMPLATE header;
        WORD menu = 0, windowClass = 0, title = 0;
    } bytes{{WS_POPUP | WS_VISIBLE, 0, 0, 0, 0, 200, 100}};
    return CreateDialogIndirectParamA(nullptr, &bytes.header, nullptr, [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
}

TEST(MultiLineEdit, ATextWiderThanTheEditIsShownOnAsManyLinesAsItTakes)
{
    Recorder parent;
    const std::string babble = "xizik-binod-vipal-dykom-sobof-simem-tupah-gifiz-ralyp-pyrub-hixux";
    HWND wrapped = MultiLineEditIn(parent.window, ES_READONLY, 150, 60);
    HWND scrolled = MultiLineEditIn(parent.window, ES_READONLY | ES_AUTOHSCROLL, 150, 60);
    ShowWindow(parent.window, SW_SHOW);
    for (HWND edit : {wrapped, scrolled})
        SetWindowTextA(edit, babble.c_str());
    EXPECT_GE(SendMessageA(wrapped, EM_GETLINECOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessageA(scrolled, EM_GETLINECOUNT, 0, 0), 1);
    EXPECT_EQ(TextOf(wrapped), babble);
    // Read-only: typing changes nothing.
    SendMessageA(wrapped, WM_CHAR, 'x', 1);
    EXPECT_EQ(TextOf(wrapped), babble);
}

TEST(MultiLineEdit, LineBreaksAreTwoCharactersOfTheTextAndItsPositions)
{
    Recorder parent;
    HWND edit = EditableMultiLineEditIn(parent.window, ES_WANTRETURN);
    ShowWindow(parent.window, SW_SHOW);
    SetWindowTextA(edit, "one\r\ntwo");
    EXPECT_EQ(TextOf(edit), "one\r\ntwo");
    EXPECT_EQ(GetWindowTextLengthA(edit), 8);
    EXPECT_EQ(SendMessageA(edit, EM_GETLINECOUNT, 0, 0), 2);
    SendMessageA(edit, EM_SETSEL, 5, -1);
    DWORD start = 0, end = 0;
    SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 5u);
    EXPECT_EQ(end, 8u);
    SendMessageA(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("2\r\nthree"));
    EXPECT_EQ(TextOf(edit), "one\r\n2\r\nthree");
    SendMessageA(edit, EM_SETSEL, 0, 3);
    SendMessageA(edit, WM_CHAR, 'Z', 1);
    EXPECT_EQ(TextOf(edit), "Z\r\n2\r\nthree");
}

// No notice for a text set with WM_SETTEXT; one for each change the user or EM_REPLACESEL makes.
TEST(MultiLineEdit, ChangesOfTheTextAreToldButOneSetWithWindowText)
{
    Recorder parent;
    HWND edit = EditableMultiLineEditIn(parent.window, 0);
    ShowWindow(parent.window, SW_SHOW);
    const auto changes = [&] {
        int count = 0;
        for (WORD code : parent.CommandCodes())
            count += code == EN_CHANGE ? 1 : 0;
        return count;
    };
    SetWindowTextA(edit, "set");
    EXPECT_EQ(changes(), 0);
    SendMessageA(edit, WM_CHAR, 'a', 1);
    EXPECT_EQ(changes(), 1);
    SendMessageA(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("b"));
    EXPECT_EQ(changes(), 2);
    SendMessageA(edit, EM_LIMITTEXT, 5, 0);
    SendMessageA(edit, WM_CHAR, 'c', 1);
    EXPECT_EQ(TextOf(edit), "abset") << "past the limit (typed where WM_SETTEXT left the caret, at the start)";
}

// In a dialog Tab, Escape and Enter are the dialog's: they type nothing, and Tab moves the focus on;
// Enter breaks the line with ES_WANTRETURN.
TEST(MultiLineEdit, InADialogTabEscapeAndEnterTypeNothing)
{
    HWND dialog = DialogOfNoItems();
    ASSERT_NE(dialog, nullptr);
    HWND edit = EditableMultiLineEditIn(dialog, WS_TABSTOP);
    HWND next = CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 50, 100, 20, dialog, nullptr, nullptr, nullptr);
    HWND breaking = EditableMultiLineEditIn(dialog, WS_TABSTOP | ES_WANTRETURN);
    EXPECT_EQ(SendMessageA(edit, WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS, DLGC_WANTALLKEYS);
    SetFocus(edit);
    for (WPARAM character : {WPARAM{'\t'}, WPARAM{0x1B}, WPARAM{'\r'}})
        SendMessageA(edit, WM_CHAR, character, 1);
    EXPECT_EQ(TextOf(edit), "");
    SendMessageA(edit, WM_KEYDOWN, VK_TAB, 1);
    EXPECT_EQ(GetFocus(), next);
    SendMessageA(breaking, WM_CHAR, 'a', 1);
    SendMessageA(breaking, WM_CHAR, '\r', 1);
    SendMessageA(breaking, WM_CHAR, 'b', 1);
    EXPECT_EQ(TextOf(breaking), "a\r\nb");
    DestroyWindow(dialog);
}

} // namespace
