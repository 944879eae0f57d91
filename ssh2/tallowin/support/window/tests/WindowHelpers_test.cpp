// The window helpers of the editor's dialogs: column sorting of list views, striped rows, buffered
// painting, bitmaps from BMP bytes and window fonts.
#include "ssh2/tallowin/support/window/BmpBitmap.h"
#include "ssh2/tallowin/support/window/BufferedPaint.h"
#include "ssh2/tallowin/support/window/ListViewSorter.h"
#include "ssh2/tallowin/support/window/WindowFonts.h"

#include <cryptopp/cryptlib.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The windows are made by member initialisers, so dialog must stay declared before list, which
// uses it as its parent.
struct ListDialog : testing::Test {
    HWND dialog = CreateWindowExA(0, "#32770", "lists", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
    HWND list = CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | LVS_REPORT, 0, 0, 300, 200, dialog, nullptr, nullptr,
                                nullptr);
    ~ListDialog() override { DestroyWindow(dialog); }

    // Meant to be called once for each test, since every call inserts another column at index 0.
    void Fill(std::vector<const char*> values)
    {
        LVCOLUMNA column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.cx = 80;
        column.pszText = const_cast<LPSTR>("Value");
        ListView_InsertColumn(list, 0, &column);
        for (const char* value : values) {
            LVITEMA item{};
            item.mask = LVIF_TEXT;
            // The current count is the index after the last row, so rows keep the order of the
            // values.
            item.iItem = ListView_GetItemCount(list);
            item.pszText = const_cast<LPSTR>(value);
            ListView_InsertItem(list, &item);
        }
    }

    std::string Column()
    {
        std::string joined;
        for (int i = 0; i < ListView_GetItemCount(list); ++i) {
            char text[32];
            ListView_GetItemText(list, i, 0, text, sizeof text);
            // The comma goes in front of every row but the first, which gives "100,9,10" with none
            // at the end.
            joined += (i ? "," : "") + std::string(text);
        }
        return joined;
    }

    // Builds by hand the notification a header sends when its first column is clicked; button 0 is
    // the left one and 1 the right.
    NMHEADERA Click(int button = 0)
    {
        NMHEADERA click{};
        click.hdr.hwndFrom = ListView_GetHeader(list);
        click.hdr.code = HDN_ITEMCLICKA;
        click.iItem = 0;
        click.iButton = button;
        return click;
    }
};

TEST_F(ListDialog, NumbersSortAsNumbersAndClicksAlternate)
{
    // These values tell the two orders apart: descending as numbers they are 100, 10, 9, but as
    // texts they would be 9, 100, 10.
    Fill({"100", "9", "10"});
    // The header item's data starts at 0: the first sort runs descending, the next ascending.
    ASSERT_TRUE(ListViewSorter::Sort(Click(), list));
    EXPECT_EQ(Column(), "100,10,9");
    ASSERT_TRUE(ListViewSorter::Sort(Click(), list));
    EXPECT_EQ(Column(), "9,10,100");
    // A right click returns true without sorting; had it sorted, the alternation would have
    // brought back 100,10,9.
    EXPECT_TRUE(ListViewSorter::Sort(Click(1), list));
    EXPECT_EQ(Column(), "9,10,100");
}

TEST_F(ListDialog, OneTextSortsTheColumnAsTexts)
{
    // The "x" is not a number, so the whole column compares as text. The second click sorts
    // ascending: "10" before "100" before "9" before "x".
    Fill({"100", "9", "x", "10"});
    ListViewSorter::Sort(Click(), list);
    ListViewSorter::Sort(Click(), list);
    EXPECT_EQ(Column(), "10,100,9,x");
}

TEST_F(ListDialog, FailedHeaderReadReturnsFalse)
{
    Fill({"1"});
    NMHEADERA click = Click();
    // The list has only column 0, so there is no header item 3 to read.
    click.iItem = 3;
    EXPECT_FALSE(ListViewSorter::Sort(click, list));
}

TEST_F(ListDialog, OddRowsAreTinted)
{
    NMLVCUSTOMDRAW draw{};
    draw.nmcd.dwDrawStage = CDDS_PREPAINT;
    EXPECT_EQ(OnListViewCustomDraw(dialog, draw), CDRF_NOTIFYITEMDRAW);
    // A dialog procedure hands its result back through DWLP_MSGRESULT, so the value is expected
    // there as well as in the return value.
    EXPECT_EQ(GetWindowLongPtrA(dialog, DWLP_MSGRESULT), CDRF_NOTIFYITEMDRAW);
    struct Row {
        DWORD_PTR index;
        COLORREF background;
    };
    // Rows count from zero, so index 1, the second row on screen, is the tinted one; its
    // neighbours keep the system's window colour.
    for (const Row& row : {Row{0, GetSysColor(COLOR_WINDOW)}, Row{1, RGB(255, 249, 238)}, Row{2, GetSysColor(COLOR_WINDOW)}}) {
        draw.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
        draw.nmcd.dwItemSpec = row.index;
        EXPECT_EQ(OnListViewCustomDraw(dialog, draw), CDRF_NEWFONT);
        EXPECT_EQ(draw.clrTextBk, row.background) << row.index;
        EXPECT_EQ(draw.clrText, RGB(30, 15, 200));
    }
    // The 77 is a marker: finding it again below shows that a stage the function does not handle
    // leaves the dialog's result alone.
    SetWindowLongPtrA(dialog, DWLP_MSGRESULT, 77);
    draw.nmcd.dwDrawStage = CDDS_POSTPAINT;
    EXPECT_EQ(OnListViewCustomDraw(dialog, draw), 1);
    EXPECT_EQ(GetWindowLongPtrA(dialog, DWLP_MSGRESULT), 77);
}

TEST(BufferedPaint, DrawsInTheTargetsCoordinates)
{
    HDC screen = GetDC(nullptr);
    HDC target = CreateCompatibleDC(screen);
    // Made from the screen DC because a new memory DC holds a monochrome bitmap, and a bitmap
    // compatible with that would have no colours.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 20, 20);
    ReleaseDC(nullptr, screen);
    HGDIOBJ previous = SelectObject(target, bitmap);
    const RECT all{0, 0, 20, 20};
    FillRect(target, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // Right and bottom are exclusive, so the part covers x 10 to 14 and y 5 to 9. That makes (14,
    // 9) its last pixel and (15, 9) the first one outside, which must stay white.
    const RECT part{10, 5, 15, 10};
    {
        BufferedPaint buffer(target, &part);
        ASSERT_NE(buffer.Get(), nullptr);
        // The same rectangle is used for the buffer as for the target, though the buffer covers
        // only the part; drawing code needs no offset of its own.
        FillRect(buffer.Get(), &part, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        EXPECT_EQ(GetPixel(target, 10, 5), RGB(255, 255, 255));  // nothing shows before Finish
        buffer.Finish();
    }
    EXPECT_EQ(GetPixel(target, 10, 5), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(target, 14, 9), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(target, 15, 9), RGB(255, 255, 255));
    SelectObject(target, previous);
    DeleteDC(target);
    DeleteObject(bitmap);
}

// A 2 x 1 image, 8 bits per pixel, two colours in its table: blue then red, bottom-up.
std::vector<BYTE> TwoPixelBmp()
{
    // A 14-byte file header, a 40-byte info header, two colours of 4 bytes and one row of pixels.
    // The row has 2 bytes of data padded to 4, as BMP rows are, so the image takes 66 bytes.
    std::vector<BYTE> bytes(14 + 40 + 8 + 4, 0);
    // BMP fields are little-endian: 0x4D42 is stored as 0x42, 0x4D, the letters "BM".
    auto put16 = [&](std::size_t at, WORD value) {
        bytes[at] = static_cast<BYTE>(value);
        bytes[at + 1] = static_cast<BYTE>(value >> 8);
    };
    auto put32 = [&](std::size_t at, DWORD value) {
        put16(at, static_cast<WORD>(value));
        put16(at + 2, static_cast<WORD>(value >> 16));
    };
    put16(0, 0x4D42);
    put32(2, static_cast<DWORD>(bytes.size()));
    // The pixels start right after the colour table, at byte 62.
    put32(10, 14 + 40 + 8);
    put32(14, 40);
    put32(18, 2);
    put32(22, 1);
    put16(26, 1);
    put16(28, 8);
    put32(46, 2);                 // colours used
    // A colour is stored as blue, green, red and a reserved byte. The first entry starts at 54
    // with its blue; the second starts at 58, so its red is at 60.
    bytes[54] = 255;              // blue
    bytes[58 + 2] = 255;          // red
    // The pixels are indices into the table: the left one takes entry 0 and the right one entry 1.
    bytes[62] = 0;
    bytes[63] = 1;
    return bytes;
}

TEST(BmpBitmap, DecodesAndRefusesDamagedImages)
{
    const std::vector<BYTE> good = TwoPixelBmp();
    HBITMAP bitmap = CreateBitmapFromBmp(good.data(), good.size());
    ASSERT_NE(bitmap, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, bitmap);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(255, 0, 0));
    // The DC goes first, because a bitmap cannot be deleted while it is selected into one.
    DeleteDC(dc);
    DeleteObject(bitmap);

    // One byte to overwrite and the length to pass on. The rows that only shorten the image write
    // 'B' at 0, where it already stands.
    struct Damage {
        const char* what;
        std::size_t at;
        BYTE value;
        std::size_t size;
    };
    // Each row breaks one thing. The offset's low byte goes from 62 to 255, past the 66 bytes
    // there are; nine colours would need 36 bytes where only 12 follow the headers.
    const Damage damages[] = {
        {"signature", 0, 'X', good.size()},
        {"truncated pixels", 0, 'B', good.size() - 1},
        {"16 bits per pixel", 28, 16, good.size()},
        {"compressed", 30, 1, good.size()},
        {"too many colours", 46, 9, good.size()},
        {"bits past the end", 10, 0xFF, good.size()},
        {"header only", 0, 'B', 20},
    };
    for (const Damage& damage : damages) {
        // Starts from a fresh copy each time, so the damages do not add up.
        std::vector<BYTE> bytes = good;
        bytes[damage.at] = damage.value;
        EXPECT_EQ(CreateBitmapFromBmp(bytes.data(), damage.size), nullptr) << damage.what;
    }
}

TEST(WindowFonts, OwnThenParentsThenDefault)
{
    HWND top = CreateWindowExA(0, "#32770", "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    HWND child = CreateWindowExA(0, "Static", "text", WS_CHILD, 0, 0, 50, 20, top, nullptr, nullptr, nullptr);
    // Neither window has been given a font yet, so the search ends at the default.
    EXPECT_EQ(GetWindowFont(child), GetStockObject(DEFAULT_GUI_FONT));
    LOGFONTA logFont{};
    logFont.lfHeight = -15;
    std::strcpy(logFont.lfFaceName, "MS Shell Dlg");
    HFONT large = CreateFontIndirectA(&logFont);
    // Only the parent gets the font; the child must find it by way of its parent.
    SendMessageA(top, WM_SETFONT, reinterpret_cast<WPARAM>(large), FALSE);
    EXPECT_EQ(GetWindowFont(child), large);
    LOGFONTA read{};
    ASSERT_TRUE(GetWindowLogFont(child, read));
    EXPECT_EQ(read.lfHeight, -15);
    ASSERT_TRUE(FitWindowToText(child, large));
    RECT first{};
    GetWindowRect(child, &first);
    // The three bytes in front are a UTF-8 byte order mark. Equal widths before and after show
    // that it does not count towards the fitted size.
    SetWindowTextA(child, "\xEF\xBB\xBFtext");
    FitWindowToText(child, large);
    RECT second{};
    GetWindowRect(child, &second);
    EXPECT_EQ(second.right - second.left, first.right - first.left);
    // Guards against two equal but meaningless widths, such as zero.
    EXPECT_GT(first.right - first.left, 10);
    // The windows go before the font, which the parent was told to use.
    DestroyWindow(top);
    DeleteObject(large);
}

} // namespace
