// A dialog from template bytes, grabbed as an image; with WINDOW_SCREENSHOT set the image is saved there
// (run under Xvfb with QT_QPA_PLATFORM=xcb to look at it as a real display draws it).
#include <windows.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <vector>

namespace {

// Builds an in-memory dialog template, creates a dialog from it and checks the picture Qt grabs of
// it. Put16 is the base writer: Put32 and PutText go through it, so the buffer grows in
// little-endian 16-bit units, which the padding in Template relies on. The test passes those bytes
// to CreateDialogIndirectParamA, finds the matching Qt widget by its title and compares the
// grabbed image with what the Win32 calls report. The dialog must be shown before the search,
// since only visible widgets are considered.
void Put16(std::vector<BYTE>& out, WORD value)
{
    out.push_back(static_cast<BYTE>(value & 0xFF));
    out.push_back(static_cast<BYTE>(value >> 8));
}

void Put32(std::vector<BYTE>& out, DWORD value)
{
    Put16(out, static_cast<WORD>(value & 0xFFFF));
    Put16(out, static_cast<WORD>(value >> 16));
}

void PutText(std::vector<BYTE>& out, const char* text)
{
    // The cast to BYTE stops a char above 127 from being sign-extended. Each byte becomes one
    // 16-bit unit, which is right for ASCII text only.
    for (; *text; ++text)
        Put16(out, static_cast<BYTE>(*text));
    Put16(out, 0);
}

struct Item {
    DWORD style;
    short x, y, cx, cy;
    WORD id, atom;
    const char* text;
};

// Field order is fixed by the DLGTEMPLATE layout: a header with title and font, then one record
// per item. The item count in the header comes from the vector, so the two always agree.
std::vector<BYTE> Template(const std::vector<Item>& items)
{
    std::vector<BYTE> out;
    Put32(out, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_MODALFRAME);
    Put32(out, 0);
    Put16(out, static_cast<WORD>(items.size()));
    for (WORD value : {0, 0, 186, 70})
        Put16(out, value);
    // Two zero words: no menu and the default dialog class.
    Put16(out, 0);
    Put16(out, 0);
    PutText(out, "Enter password");
    // Point size and face name are present only because the style has DS_SETFONT; without that
    // flag a reader would take these bytes for the first item.
    Put16(out, 8);
    PutText(out, "MS Shell Dlg 2");
    for (const Item& item : items) {
        // Each item must start on a 4-byte boundary. The size is always even, so the remainder is
        // 0 or 2 and adding it is enough: the first item starts at 84 and ends at 130, 130 % 4 is
        // 2, so the second starts at 132.
        out.resize(out.size() + out.size() % 4, 0);
        Put32(out, item.style | WS_CHILD | WS_VISIBLE);
        Put32(out, 0);
        for (short value : {item.x, item.y, item.cx, item.cy})
            Put16(out, static_cast<WORD>(value));
        Put16(out, item.id);
        // 0xFFFF announces that the next word is a predefined class atom instead of a class name.
        Put16(out, 0xFFFF);
        Put16(out, item.atom);
        PutText(out, item.text);
        Put16(out, 0);
    }
    return out;
}

TEST(Screenshot, DialogFromTemplate)
{
    const std::vector<BYTE> bytes = Template({
        {SS_LEFT, 7, 9, 60, 8, 10, 0x82, "&Password:"},
        {WS_TABSTOP | ES_PASSWORD | ES_AUTOHSCROLL | WS_BORDER, 70, 7, 109, 12, 11, 0x81, "secret"},
        {WS_TABSTOP | BS_AUTOCHECKBOX, 7, 26, 120, 10, 12, 0x80, "&Remember for this session"},
        {WS_TABSTOP | BS_DEFPUSHBUTTON, 75, 49, 50, 14, IDOK, 0x80, "OK"},
        {WS_TABSTOP | BS_PUSHBUTTON, 129, 49, 50, 14, IDCANCEL, 0x80, "Cancel"},
    });
    // The procedure returns FALSE for every message, which leaves all handling to the dialog's
    // defaults.
    HWND dialog = CreateDialogIndirectParamA(nullptr, reinterpret_cast<LPCDLGTEMPLATEA>(bytes.data()), nullptr,
                                             [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
    ASSERT_NE(dialog, nullptr);
    ShowWindow(dialog, SW_SHOW);
    QWidget* shown = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->windowTitle() == "Enter password")
            shown = widget;
    ASSERT_NE(shown, nullptr);
    MSG message;
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
    const QImage image = shown->grab().toImage();
    RECT client;
    GetClientRect(dialog, &client);
    // A client rectangle starts at 0,0, so right and bottom are its width and height.
    EXPECT_EQ(image.width(), client.right);
    EXPECT_EQ(image.height(), client.bottom);
    // Each control is drawn where the template puts it: its area holds more than one colour, while an
    // empty corner of the dialog holds one.
    const auto colours = [&image](const RECT& area) {
        std::set<QRgb> seen;
        // Clamped to the image, so a control partly outside is not read out of bounds; one wholly
        // outside gives 0 colours and fails the check.
        for (int y = std::max<LONG>(0, area.top); y < std::min<LONG>(image.height(), area.bottom); ++y)
            for (int x = std::max<LONG>(0, area.left); x < std::min<LONG>(image.width(), area.right); ++x)
                seen.insert(image.pixel(x, y));
        return seen.size();
    };
    for (int id : {10, 11, 12, IDOK, IDCANCEL}) {
        HWND control = GetDlgItem(dialog, id);
        ASSERT_NE(control, nullptr) << id;
        RECT area;
        GetWindowRect(control, &area);
        // A RECT is passed as two points, turning screen coordinates into the client coordinates
        // the image uses.
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&area), 2);
        EXPECT_GT(colours(area), 1u) << "control " << id;
    }
    // No item reaches this corner: the leftmost begins at x 7 and the lowest ends at 49 + 14 = 63
    // of 70 dialog units.
    EXPECT_EQ(colours(RECT{0, client.bottom - 4, 4, client.bottom}), 1u);
    if (const char* path = std::getenv("WINDOW_SCREENSHOT")) {
        EXPECT_TRUE(image.save(QString::fromUtf8(path)));
    }
    DestroyWindow(dialog);
}

} // namespace
