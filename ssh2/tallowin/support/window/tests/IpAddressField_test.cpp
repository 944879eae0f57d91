// The IPv4 address field in a dialog, driven by its private messages, keys and focus changes.
#include "ssh2/tallowin/support/window/IpAddressField.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each test gets a new dialog with the field inside it. The octets are gathered in sibling order,
// and the tests take index 0 as the first number of the address.
struct AddressDialog : testing::Test {
    AddressDialog()
    {
        // A template with no items: header, no menu, the dialog class, no title.
        const WORD bytes[12] = {static_cast<WORD>(WS_POPUP & 0xFFFF), static_cast<WORD>(WS_POPUP >> 16), 0, 0, 0, 0, 0, 200, 100, 0, 0, 0};
        // The twelve words are two for the style, low half first, two for the extended style, one
        // for the item count, four for x, y, width 200 and height 100, then three zeros for menu,
        // class and title. The dialog procedure returns FALSE and so leaves every message to the
        // default handling.
        dialog = CreateDialogIndirectParamA(nullptr, reinterpret_cast<LPCDLGTEMPLATEA>(bytes), nullptr,
                                            [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
        host = CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE, 10, 10, 160, 22, dialog,
                               reinterpret_cast<HMENU>(7003), nullptr, nullptr);
        // Attaching the handler creates the octet edits, so the walk over the children has to come
        // after it.
        SubclassWindow(host, RefPtr<SubclassHandler>(new IpAddressField(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)))));
        for (HWND child = GetWindow(host, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            octets.push_back(child);
    }
    ~AddressDialog() override { DestroyWindow(dialog); }

    static void Pump()
    {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }

    std::string Text(HWND window)
    {
        char buffer[16] = {};
        GetWindowTextA(window, buffer, sizeof buffer);
        return buffer;
    }

    // Pumps after the sent character so that anything it posted has run before a test looks at the
    // focus or the text.
    void Type(HWND edit, WPARAM character)
    {
        SendMessageA(edit, WM_CHAR, character, 1);
        Pump();
    }

    HWND dialog = nullptr;
    HWND host = nullptr;
    std::vector<HWND> octets;
};

TEST_F(AddressDialog, AddressInAndOut)
{
    ASSERT_EQ(octets.size(), 4u);
    EXPECT_EQ(GetDlgCtrlID(octets[2]), 7003);
    EXPECT_EQ(Text(octets[0]), "7");
    // The first number goes into the highest byte, giving 0xC0A80001. The literals are unsigned
    // because 192 << 24 does not fit a signed int.
    const DWORD address = 192u << 24 | 168u << 16 | 0u << 8 | 1u;
    SendMessageA(host, IPM_SETADDRESS_VALUE, address, 0);
    EXPECT_EQ(Text(octets[0]) + "." + Text(octets[1]) + "." + Text(octets[2]) + "." + Text(octets[3]), "192.168.0.1");
    DWORD read = 0;
    SendMessageA(host, IPM_GETADDRESS_VALUE, reinterpret_cast<WPARAM>(&read), 0);
    EXPECT_EQ(read, address);
    EXPECT_EQ(GetWindowTextLengthA(host), 8);
}

TEST_F(AddressDialog, TypingMovesAlongTheOctets)
{
    SetFocus(host);
    Pump();
    ASSERT_EQ(GetFocus(), octets[0]);
    // Selects the initial "7", so the first digit replaces it.
    SendMessageA(octets[0], EM_SETSEL, 0, -1);
    for (WPARAM digit : {'1', '2', '3'})
        Type(octets[0], digit);
    EXPECT_EQ(GetFocus(), octets[0]);
    // The fourth digit only moves the focus. It is added to neither octet, as the two texts below
    // show.
    Type(octets[0], '4');
    EXPECT_EQ(GetFocus(), octets[1]);
    EXPECT_EQ(Text(octets[0]), "123");
    EXPECT_EQ(Text(octets[1]), "7");

    // A dot in the last octet reaches the edit, which refuses it.
    SetFocus(octets[3]);
    // Puts the caret behind the "7" with nothing selected, so an accepted dot would show up as
    // "7.".
    SendMessageA(octets[3], EM_SETSEL, 1, 1);
    Type(octets[3], '.');
    EXPECT_EQ(GetFocus(), octets[3]);
    EXPECT_EQ(Text(octets[3]), "7");

    // Backspace in an empty octet goes back.
    SetWindowTextA(octets[2], "");
    SetFocus(octets[2]);
    Type(octets[2], VK_BACK);
    EXPECT_EQ(GetFocus(), octets[1]);
}

TEST_F(AddressDialog, LeavingAnOctetBoundsIt)
{
    struct Case {
        const char* typed;
        const char* left;
    };
    for (const Case& c : {Case{"300", "255"}, Case{"", "0"}, Case{"007", "7"}}) {
        // The focus must enter the octet again in each round, since the correction happens when it
        // leaves. 300 is cut to 255, an empty octet becomes 0 and leading zeros go.
        SetFocus(octets[1]);
        SetWindowTextA(octets[1], c.typed);
        SetFocus(octets[2]);
        EXPECT_EQ(Text(octets[1]), c.left) << c.typed;
    }
}

} // namespace
