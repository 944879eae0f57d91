/*
 * Checks that dialog templates serialise to the byte layout Win32 expects. The first tests check
 * sizes and offsets worked out by hand, a later one compares the byte builder with the object
 * model, and the last has a real dialog created from the bytes. The sizes follow from 18 fixed
 * bytes, a word each for an empty menu and an empty class, and UTF-16 strings with a zero
 * terminator.
 */
#include "ssh2/tallowin/support/window/DialogTemplate.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<BYTE> Bytes(const datavect<BYTE>& v)
{
    return {v.begin(), v.end()};
}

DWORD Style(const std::vector<BYTE>& bytes)
{
    // The bytes are little-endian. The top one is widened to DWORD before the shift, because 0x80
    // from WS_POPUP shifted left by 24 would not fit an int.
    return static_cast<DWORD>(bytes[0] | (bytes[1] << 8) | (bytes[2] << 16)) | (static_cast<DWORD>(bytes[3]) << 24);
}

DialogTemplate TitleA()
{
    DialogTemplate dialog;
    dialog.title = widestring(u"A");
    return dialog;
}

TEST(DialogTemplate, HeaderSizesAndTheFontFlag)
{
    DialogTemplate dialog = TitleA();
    dialog.style = DS_SETFONT | WS_POPUP;
    std::vector<BYTE> bytes = dialog.Serialize();
    // 18 fixed bytes, 2 for the menu, 2 for the class and 4 for "A" with its terminator make 26.
    EXPECT_EQ(bytes.size(), 26u);
    EXPECT_FALSE(Style(bytes) & DS_SETFONT) << "no font was given";

    dialog.SetFontSize(8);
    // The flag set by hand above must be gone from the object itself by now, not just from the
    // bytes.
    EXPECT_FALSE(dialog.style & DS_SETFONT) << "a size alone is no font";
    EXPECT_EQ(dialog.Serialize().size(), 26u);
    dialog.SetFontName(widestring(u"X"));
    EXPECT_TRUE(dialog.style & DS_SETFONT);
    bytes = dialog.Serialize();
    // The font adds a size word and "X" with its terminator: 26 + 2 + 4 = 32.
    EXPECT_EQ(bytes.size(), 32u);
    EXPECT_TRUE(Style(bytes) & DS_SETFONT);
    EXPECT_EQ(std::vector<BYTE>(bytes.begin() + 26, bytes.end()), (std::vector<BYTE>{8, 0, 'X', 0, 0, 0}));
}

TEST(DialogTemplate, ItemsStartOnFourByteBoundaries)
{
    struct Case {
        const char16_t* title;
        std::size_t itemOffset;
    };
    // A header part of 26 bytes pads by two; one of 28 bytes needs none.
    for (const Case c : {Case{u"A", 28}, Case{u"AB", 28}}) {
        DialogTemplate dialog;
        dialog.title = widestring(c.title);
        DialogItem item;
        item.id = 0x1234;
        item.classIsName = false;
        item.classOrdinal = 0x0080;
        item.text = widestring(u"OK");
        dialog.items.push_back(item);
        const std::vector<BYTE> bytes = dialog.Serialize();
        // An item has 18 fixed bytes, 4 for the ordinal class (0xFFFF and the number), 6 for "OK"
        // with its terminator and 2 for the creation data size.
        ASSERT_EQ(bytes.size(), c.itemOffset + 18 + 4 + 6 + 2);
        // UpdateItemCount was not called, so Serialize has to count the items itself.
        EXPECT_EQ(bytes[8], 1) << "item count";
        EXPECT_EQ(bytes[c.itemOffset + 16], 0x34);
        EXPECT_EQ(bytes[c.itemOffset + 18], 0xFF);
        EXPECT_EQ(bytes[c.itemOffset + 19], 0xFF);
        EXPECT_EQ(bytes[c.itemOffset + 20], 0x80);
        EXPECT_EQ(bytes[c.itemOffset + 22], 'O');
    }
}

TEST(DialogTemplate, ItemCountAndOversizedCreationData)
{
    DialogTemplate dialog;
    dialog.items.resize(3);
    dialog.UpdateItemCount();
    EXPECT_EQ(dialog.itemCount, 3);
    DialogItem item;
    // 70000 exceeds 65535, the largest value a 16-bit size word holds, so the data must be left
    // out rather than written with a truncated size.
    item.creationData.assign(70000, 1);
    const std::vector<BYTE> bytes = item.Serialize();
    EXPECT_EQ(bytes.size(), 18u + 2 + 2 + 2) << "class and text empty, size word 0, no data";
}

TEST(DialogTemplate, ByteBuilderMatchesTheObjectModel)
{
    datavect<BYTE> bytes;
    DlgTemplateCreate(bytes, WS_POPUP | DS_SETFONT, 0, 1, 2, 100, 50, 1);
    EXPECT_EQ(bytes.size(), 24u);
    EXPECT_FALSE(Style(Bytes(bytes)) & DS_SETFONT);
    DlgTemplateSetTitle(bytes, widestring(u"Title"));
    DlgTemplateSetFont(bytes, 9, widestring(u"Face"));
    // Must replace the first font block, since the expected dialog below has one font.
    DlgTemplateSetFont(bytes, 8, widestring(u"MS Shell Dlg"));
    DlgTemplateAddItem(bytes, WS_CHILD, 0, 3, 4, 20, 10, widestring(u"Edit"), 7);
    DlgTemplateAppendText(bytes, widestring(u"hi"));

    DialogTemplate dialog;
    // DS_SETFONT is left out here and added by SetFontName, so equal bytes also show that the
    // builder set the flag again after dropping it at creation.
    dialog.style = WS_POPUP;
    dialog.x = 1;
    dialog.y = 2;
    dialog.width = 100;
    dialog.height = 50;
    dialog.title = widestring(u"Title");
    dialog.SetFontSize(8);
    dialog.SetFontName(widestring(u"MS Shell Dlg"));
    DialogItem item;
    item.style = WS_CHILD;
    item.x = 3;
    item.y = 4;
    item.width = 20;
    item.height = 10;
    item.id = 7;
    item.className = widestring(u"Edit");
    item.text = widestring(u"hi");
    dialog.items.push_back(item);
    EXPECT_EQ(Bytes(bytes), dialog.Serialize()) << "one font block, text before the final zero word";
}

// The template read back by the window layer: a dialog whose items sit where the template puts them.
TEST(DialogTemplate, TheLayerBuildsTheDialogItDescribes)
{
    DialogTemplate dialog;
    dialog.style = WS_POPUP | WS_CAPTION;
    dialog.width = 120;
    dialog.height = 40;
    dialog.title = widestring(u"Password");
    dialog.SetFontSize(8);
    dialog.SetFontName(widestring(u"MS Shell Dlg 2"));
    DialogItem edit;
    edit.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_PASSWORD;
    edit.x = 8;
    edit.y = 16;
    edit.width = 100;
    edit.height = 12;
    edit.id = 101;
    edit.className = widestring(u"Edit");
    dialog.items.push_back(edit);
    DialogItem ok;
    ok.style = WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON;
    ok.x = 60;
    ok.y = 2;
    ok.width = 50;
    ok.height = 12;
    ok.id = IDOK;
    ok.classIsName = false;
    ok.classOrdinal = 0x0080;
    ok.text = widestring(u"OK");
    dialog.items.push_back(ok);
    const std::vector<BYTE> bytes = dialog.Serialize();

    HWND window = CreateDialogIndirectParamA(nullptr, reinterpret_cast<LPCDLGTEMPLATEA>(bytes.data()), nullptr,
                                             [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
    ASSERT_NE(window, nullptr);
    for (const DialogItem& item : dialog.items) {
        HWND control = GetDlgItem(window, item.id);
        ASSERT_NE(control, nullptr);
        RECT expected{item.x, item.y, item.x + item.width, item.y + item.height};
        // Dialog units depend on the dialog's font, so the conversion needs the created window.
        MapDialogRect(window, &expected);
        RECT actual;
        GetWindowRect(control, &actual);
        POINT origin{actual.left, actual.top};
        // GetWindowRect gives screen coordinates, while template positions count from the client
        // area below the caption.
        ScreenToClient(window, &origin);
        EXPECT_EQ(origin.x, expected.left);
        EXPECT_EQ(origin.y, expected.top);
        EXPECT_EQ(actual.right - actual.left, expected.right - expected.left);
    }
    char text[8];
    GetDlgItemTextA(window, IDOK, text, sizeof text);
    EXPECT_STREQ(text, "OK");
    DestroyWindow(window);
}

} // namespace
