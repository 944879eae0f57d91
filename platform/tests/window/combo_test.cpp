// The combo box: its list by messages, the child edit of an editable combo and the notifications.
#include "window_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using window_test::Recorder;
using window_test::TextOf;

std::string ItemText(HWND combo, int index)
{
    char buffer[64] = {};
    const LRESULT length = SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer));
    return length == CB_ERR ? "<err>" : std::string(buffer);
}

LRESULT Add(HWND combo, const char* text)
{
    return SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}

TEST(ComboBox, ListByMessages)
{
    Recorder parent;
    HWND combo = parent.Child("COMBOBOX", CBS_DROPDOWNLIST | CBS_HASSTRINGS, 7001);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(Add(combo, "beta"), 0);
    EXPECT_EQ(Add(combo, "alpha"), 1);
    EXPECT_EQ(SendMessageA(combo, CB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("gamma")), 2);
    EXPECT_EQ(SendMessageA(combo, CB_INSERTSTRING, 9, reinterpret_cast<LPARAM>("x")), CB_ERR);
    EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 3);
    // Nothing is selected until a selection is made.
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(TextOf(combo), "");

    EXPECT_EQ(SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("ALPHA")), 1);
    EXPECT_EQ(SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("alp")), CB_ERR);
    EXPECT_EQ(SendMessageA(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("ga")), 2);
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(TextOf(combo), "gamma");
    EXPECT_EQ(SendMessageA(combo, CB_GETLBTEXTLEN, 1, 0), 5);
    EXPECT_EQ(ItemText(combo, 0), "beta");
    EXPECT_EQ(ItemText(combo, 3), "<err>");

    const LPARAM wide = static_cast<LPARAM>(0x123456789ABCll);
    EXPECT_EQ(SendMessageA(combo, CB_SETITEMDATA, 1, wide), CB_OKAY);
    EXPECT_EQ(SendMessageA(combo, CB_GETITEMDATA, 1, 0), wide);
    EXPECT_EQ(SendMessageA(combo, CB_GETITEMDATA, 5, 0), CB_ERR);

    EXPECT_EQ(SendMessageA(combo, CB_DELETESTRING, 0, 0), 2);
    EXPECT_EQ(SendMessageA(combo, CB_DELETESTRING, 2, 0), CB_ERR);
    EXPECT_EQ(SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0), CB_ERR);
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), CB_ERR);
    // Programmatic changes notify nothing.
    EXPECT_TRUE(parent.CommandCodes().empty());
}

TEST(ComboBox, SortedListInsertsInOrder)
{
    Recorder parent;
    HWND combo = parent.Child("ComboBox", CBS_DROPDOWNLIST | CBS_SORT | CBS_HASSTRINGS, 1);
    for (const char* text : {"pear", "Apple", "fig", "apple"})
        Add(combo, text);
    std::vector<std::string> items;
    for (int i = 0; i < 4; ++i)
        items.push_back(ItemText(combo, i));
    EXPECT_EQ(items, (std::vector<std::string>{"Apple", "apple", "fig", "pear"}));
}

WNDPROC g_editProcedure = nullptr;

LRESULT CALLBACK DropDigits(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CHAR && wParam >= '0' && wParam <= '9')
        return 0;
    return CallWindowProcA(g_editProcedure, window, message, wParam, lParam);
}

TEST(ComboBox, EditableComboHasASubclassableEdit)
{
    Recorder parent;
    HWND combo = parent.Child("COMBOBOX", CBS_DROPDOWN | CBS_AUTOHSCROLL | CBS_HASSTRINGS | WS_VSCROLL, 7001);
    ASSERT_NE(combo, nullptr);
    HWND edit = GetWindow(combo, GW_CHILD);
    ASSERT_NE(edit, nullptr);
    char className[16];
    GetClassNameA(edit, className, sizeof className);
    EXPECT_STREQ(className, "Edit");
    EXPECT_EQ(GetDlgCtrlID(edit), 1001);
    EXPECT_EQ(GetParent(edit), combo);

    Add(combo, "one");
    Add(combo, "two");
    SendMessageA(combo, CB_SETCURSEL, 1, 0);
    EXPECT_EQ(TextOf(edit), "two");
    EXPECT_EQ(TextOf(combo), "two");
    EXPECT_TRUE(parent.CommandCodes().empty());

    g_editProcedure = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(DropDigits)));
    SendMessageA(combo, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
    for (WPARAM key : {WPARAM{'A'}, WPARAM{'1'}, WPARAM{'B'}})
        PostMessageA(edit, WM_KEYDOWN, key, 1);
    window_test::Pump();
    EXPECT_EQ(TextOf(combo), "ab");
    const std::vector<WORD> codes = parent.CommandCodes();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), WORD{CBN_EDITCHANGE}), 2);
    DWORD start = 0, end = 0;
    SendMessageA(combo, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 2u);
    EXPECT_EQ(end, 2u);
    // The list keeps its items when the edit changes.
    EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 2);
}

TEST(ComboBox, FocusGoesToTheEditAndIsReported)
{
    Recorder parent;
    HWND editable = parent.Child("COMBOBOX", CBS_DROPDOWN, 1);
    HWND list = parent.Child("COMBOBOX", CBS_DROPDOWNLIST, 2);
    SetFocus(editable);
    EXPECT_EQ(GetFocus(), GetWindow(editable, GW_CHILD));
    SetFocus(list);
    EXPECT_EQ(GetFocus(), list);
    std::vector<std::pair<int, WORD>> seen;
    for (const window_test::Notice& notice : parent.notices)
        seen.emplace_back(LOWORD(notice.wParam), static_cast<WORD>(notice.code));
    EXPECT_EQ(seen, (std::vector<std::pair<int, WORD>>{{1, CBN_SETFOCUS}, {1, CBN_KILLFOCUS}, {2, CBN_SETFOCUS}}));
}

} // namespace
