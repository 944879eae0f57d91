// The combo box's height: a drop-down combo is one field high and the height it is given is its list's;
// a simple combo keeps the height it is given.
#include "window_test_support.h"

#include <gtest/gtest.h>

namespace {

using window_test::Recorder;

// GetWindowRect answers in screen coordinates, so the height is the difference of the two edges
// and doesn't depend on where the parent stands.
int WindowHeight(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect.bottom - rect.top;
}

// A client rectangle starts at 0,0, so its bottom is already the height.
int ClientHeight(HWND window)
{
    RECT rect{};
    GetClientRect(window, &rect);
    return rect.bottom;
}

TEST(ComboBoxHeight, DropDownStylesAreOneFieldHigh)
{
    struct Case {
        const char* name;
        DWORD style;
        bool dropsDown;
    };
    const Case cases[] = {
        {"drop-down", CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL, true},
        {"drop-down list", CBS_DROPDOWNLIST, true},
        {"drop-down list, no integral height", CBS_DROPDOWNLIST | CBS_NOINTEGRALHEIGHT | CBS_HASSTRINGS, true},
        {"simple", CBS_SIMPLE, false},
    };
    Recorder parent(400, 400);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        HWND combo = parent.Child("COMBOBOX", test.style, 1, "", 140, 210);
        ASSERT_NE(combo, nullptr);
        const int height = WindowHeight(combo);
        // The field's exact height depends on the font, so a drop-down style is only held between
        // 10 and 40, far below the 210 asked for.
        if (test.dropsDown) {
            EXPECT_GT(height, 10);
            EXPECT_LT(height, 40);
        } else {
            EXPECT_EQ(height, 210);
        }
        // Equal heights mean that no border or other non-client area takes rows from the combo.
        EXPECT_EQ(ClientHeight(combo), height);
        RECT rect{};
        GetWindowRect(combo, &rect);
        EXPECT_EQ(rect.right - rect.left, 140);
        // Resizing keeps a drop-down combo one field high.
        SetWindowPos(combo, nullptr, 0, 0, 160, 300, SWP_NOMOVE | SWP_NOZORDER);
        EXPECT_EQ(WindowHeight(combo), test.dropsDown ? height : 300);
        DestroyWindow(combo);
    }
}

TEST(ComboBoxHeight, FieldFollowsTheFont)
{
    Recorder parent(400, 400);
    HWND combo = parent.Child("COMBOBOX", CBS_DROPDOWNLIST, 1, "", 140, 210);
    const int small = WindowHeight(combo);
    LOGFONTA large{};
    // A negative lfHeight asks for a character height, here 40 units, so the field has to grow by
    // more than 20 while staying below the list's 210.
    large.lfHeight = -40;
    HFONT font = CreateFontIndirectA(&large);
    ASSERT_NE(font, nullptr);
    SendMessageA(combo, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    EXPECT_GT(WindowHeight(combo), small + 20);
    EXPECT_LT(WindowHeight(combo), 210);
    // The combo goes first because a window doesn't own the font set by WM_SETFONT, and the font
    // must outlive its use.
    DestroyWindow(combo);
    DeleteObject(font);
}

} // namespace
