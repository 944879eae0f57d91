// The object table, stock objects, system colours, and creating, reading and deleting objects.
#include "window/gdi_object.h"

#include "window/window_application.h"

#include "kernel/fail.h"

#include <QFontMetrics>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <unordered_map>

namespace platform::window {
namespace {

// Keeps drawing objects in one table keyed by their own address, and serves the calls that make,
// look up, read and delete them. A creator fills a GdiObject by value and AddGdiObject moves it to
// the heap, so the address handed out as the handle stays fixed while the table grows. Lookups go
// through FindGdiObject, which compares the handle with the table's keys without dereferencing it.
// Stock objects and system brushes are made on first request, cached by index, and marked so that
// DeleteObject leaves them in place.
std::unordered_map<HGDIOBJ, std::unique_ptr<GdiObject>>& Objects()
{
    static std::unordered_map<HGDIOBJ, std::unique_ptr<GdiObject>> objects;
    return objects;
}

struct SystemColour {
    int index;
    COLORREF colour;
};

// A fixed scheme, so drawing is the same on every desktop.
const SystemColour kSystemColours[] = {
    {COLOR_SCROLLBAR, RGB(200, 200, 200)}, {COLOR_BACKGROUND, RGB(0, 0, 0)},
    {COLOR_WINDOW, RGB(255, 255, 255)},    {COLOR_WINDOWFRAME, RGB(100, 100, 100)},
    {COLOR_WINDOWTEXT, RGB(0, 0, 0)},      {COLOR_HIGHLIGHT, RGB(0, 120, 215)},
    {COLOR_HIGHLIGHTTEXT, RGB(255, 255, 255)}, {COLOR_BTNFACE, RGB(240, 240, 240)},
    {COLOR_BTNSHADOW, RGB(160, 160, 160)}, {COLOR_GRAYTEXT, RGB(109, 109, 109)},
    {COLOR_BTNTEXT, RGB(0, 0, 0)},         {COLOR_BTNHIGHLIGHT, RGB(255, 255, 255)},
    {COLOR_3DDKSHADOW, RGB(105, 105, 105)}, {COLOR_3DLIGHT, RGB(227, 227, 227)},
    {COLOR_INFOTEXT, RGB(0, 0, 0)},        {COLOR_INFOBK, RGB(255, 255, 225)},
    {COLOR_HOTLIGHT, RGB(0, 102, 204)},
};

// Index 0 is a real entry (COLOR_SCROLLBAR), so an unknown index is told by null and not by a zero
// value.
const SystemColour* FindSystemColour(int index)
{
    for (const SystemColour& entry : kSystemColours)
        if (entry.index == index)
            return &entry;
    return nullptr;
}

HGDIOBJ AddStock(GdiObject object)
{
    // Set before the object enters the table: DeleteObject tests this flag, and the caches of
    // GetStockObject and GetSysColorBrush go on handing out the same handle.
    object.stock = true;
    return AddGdiObject(std::move(object));
}

GdiObject SolidBrush(COLORREF colour)
{
    GdiObject brush;
    brush.type = OBJ_BRUSH;
    brush.colour = colour;
    return brush;
}

GdiObject Pen(int style, int width, COLORREF colour)
{
    GdiObject pen;
    pen.type = OBJ_PEN;
    pen.penStyle = style;
    pen.penWidth = width;
    pen.colour = colour;
    return pen;
}

LOGFONTA DefaultLogFont(const char* face, LONG height)
{
    LOGFONTA logFont{};
    logFont.lfHeight = height;
    logFont.lfWeight = FW_NORMAL;
    logFont.lfCharSet = DEFAULT_CHARSET;
    // Copies at most 31 characters; the zeroed structure supplies the terminator when a longer
    // face name is cut.
    std::strncpy(logFont.lfFaceName, face, LF_FACESIZE - 1);
    return logFont;
}

GdiObject FontObject(const LOGFONTA& logFont)
{
    GdiObject font;
    font.type = OBJ_FONT;
    font.logFont = logFont;
    font.font = QtFont(logFont);
    return font;
}

HGDIOBJ MakeStock(int index)
{
    switch (index) {
    case WHITE_BRUSH:
        return AddStock(SolidBrush(RGB(255, 255, 255)));
    case LTGRAY_BRUSH:
        return AddStock(SolidBrush(RGB(192, 192, 192)));
    case GRAY_BRUSH:
        return AddStock(SolidBrush(RGB(128, 128, 128)));
    case DKGRAY_BRUSH:
        return AddStock(SolidBrush(RGB(64, 64, 64)));
    case BLACK_BRUSH:
    // Shares the black brush's look but not its handle, since GetStockObject caches by index and
    // calls this once for each.
    case DC_BRUSH:
        return AddStock(SolidBrush(RGB(0, 0, 0)));
    case NULL_BRUSH: {
        GdiObject hollow = SolidBrush(0);
        // The flag, not the colour, marks the null brush; colour 0 alone would be black.
        hollow.hollow = true;
        return AddStock(hollow);
    }
    case WHITE_PEN:
        return AddStock(Pen(PS_SOLID, 1, RGB(255, 255, 255)));
    case BLACK_PEN:
    case DC_PEN:
        return AddStock(Pen(PS_SOLID, 1, RGB(0, 0, 0)));
    case NULL_PEN:
        return AddStock(Pen(PS_NULL, 1, 0));
    case SYSTEM_FONT:
        return AddStock(FontObject(DefaultLogFont("MS Sans Serif", -13)));
    case DEFAULT_GUI_FONT:
        return AddStock(FontObject(DefaultLogFont("MS Shell Dlg", -11)));
    default:
        return nullptr;
    }
}

} // namespace

GdiObject* FindGdiObject(HGDIOBJ handle, DWORD type)
{
    auto& objects = Objects();
    const auto found = objects.find(handle);
    // Type 0 accepts every kind. A handle of another kind gives null, just like an unknown one, so
    // callers need a single check.
    if (found == objects.end() || (type && found->second->type != type))
        return nullptr;
    return found->second.get();
}

HGDIOBJ AddGdiObject(GdiObject object)
{
    auto owned = std::make_unique<GdiObject>(std::move(object));
    // Read the address before ownership moves into the table, because `owned` is empty afterwards.
    HGDIOBJ handle = owned.get();
    Objects().emplace(handle, std::move(owned));
    return handle;
}

QColor QtColour(COLORREF colour)
{
    return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

COLORREF ColourRef(const QColor& colour)
{
    return RGB(colour.red(), colour.green(), colour.blue());
}

QFont QtFont(const LOGFONTA& logFont)
{
    // Qt needs its application object before fonts can be resolved and measured, and a program may
    // create a font before its first window.
    EnsureApplication();
    // The face name may fill the whole array without a terminator, so its length is bounded by
    // LF_FACESIZE.
    QFont font(QString::fromLatin1(logFont.lfFaceName, static_cast<qsizetype>(strnlen(logFont.lfFaceName, LF_FACESIZE))));
    const LONG height = logFont.lfHeight == 0 ? -11 : logFont.lfHeight;
    if (height < 0) {
        font.setPixelSize(static_cast<int>(-static_cast<long long>(height)));
    } else {
        // A cell height: scale the character height so that ascent and descent fill the cell.
        font.setPixelSize(static_cast<int>(height));
        const int cell = QFontMetrics(font).height();
        // For height 16 and a measured cell of 20 this gives 16 * 16 / 20 = 12 pixels. The product
        // is taken in 64 bits, and the result is kept at 1 or more because Qt rejects a pixel size
        // of 0.
        font.setPixelSize(std::max(1, static_cast<int>(static_cast<long long>(height) * height / std::max(cell, 1))));
    }
    font.setWeight(logFont.lfWeight >= 600 ? QFont::Bold : QFont::Normal);
    font.setItalic(logFont.lfItalic != 0);
    font.setUnderline(logFont.lfUnderline != 0);
    font.setStrikeOut(logFont.lfStrikeOut != 0);
    return font;
}

HFONT FontHandleOf(const QFont& font, const char* face)
{
    // pixelSize() is -1 for a font sized in points; such a font is described with height -11.
    LOGFONTA logFont = DefaultLogFont(face, -static_cast<LONG>(font.pixelSize() > 0 ? font.pixelSize() : 11));
    logFont.lfWeight = font.bold() ? FW_BOLD : FW_NORMAL;
    logFont.lfItalic = font.italic() ? 1 : 0;
    GdiObject object = FontObject(logFont);
    // Replaces the font that FontObject built from the description, so drawing uses the widget's
    // own font while GetObjectA still reports the face asked for.
    object.font = font;
    return static_cast<HFONT>(AddGdiObject(std::move(object)));
}

QFont FontOf(HGDIOBJ font)
{
    if (GdiObject* object = FindGdiObject(font, OBJ_FONT))
        return object->font;
    // No null check is needed: the stock font is made on demand and DeleteObject does not remove
    // it. A context whose selected font was deleted therefore draws with this one.
    return FindGdiObject(GetStockObject(DEFAULT_GUI_FONT), OBJ_FONT)->font;
}

} // namespace platform::window

using namespace platform::window;

DWORD WINAPI GetSysColor(int nIndex)
{
    const SystemColour* entry = FindSystemColour(nIndex);
    // An unknown index gives 0, which is also black; GetSysColorBrush tells the two apart by
    // returning null.
    return entry ? entry->colour : 0;
}

HBRUSH WINAPI GetSysColorBrush(int nIndex)
{
    static std::map<int, HGDIOBJ> brushes;
    const SystemColour* entry = FindSystemColour(nIndex);
    if (!entry)
        return nullptr;
    // The reference creates an empty slot on first use and is then filled in place. Unknown
    // indexes have already returned, so they leave no slot behind.
    HGDIOBJ& brush = brushes[nIndex];
    if (!brush)
        brush = AddStock(SolidBrush(entry->colour));
    return static_cast<HBRUSH>(brush);
}

HGDIOBJ WINAPI GetStockObject(int i)
{
    static std::map<int, HGDIOBJ> stock;
    const auto found = stock.find(i);
    if (found != stock.end())
        return found->second;
    HGDIOBJ made = MakeStock(i);
    // A failed index is not cached, so each later request for it fails again with the same error.
    if (!made)
        return platform::Fail(ERROR_INVALID_PARAMETER, HGDIOBJ{nullptr});
    stock.emplace(i, made);
    return made;
}

BOOL WINAPI DeleteObject(HGDIOBJ ho)
{
    GdiObject* object = FindGdiObject(ho);
    if (!object)
        return platform::Fail(ERROR_INVALID_HANDLE);
    // Deleting a stock object reports success but keeps it. For other objects the erase frees the
    // memory, so pointers from FindGdiObject must not be used after it.
    if (!object->stock)
        Objects().erase(ho);
    return TRUE;
}

DWORD WINAPI GetObjectType(HGDIOBJ h)
{
    GdiObject* object = FindGdiObject(h);
    return object ? object->type : platform::Fail(ERROR_INVALID_HANDLE, DWORD{0});
}

int WINAPI GetObjectA(HANDLE h, int c, LPVOID pv)
{
    GdiObject* object = FindGdiObject(h);
    if (!object)
        return platform::Fail(ERROR_INVALID_HANDLE, 0);
    // Without a buffer the call answers the size needed. A buffer that is too small is left
    // untouched, and a larger one is filled only up to the structure's size.
    auto copy = [&](const auto& value) {
        const int size = static_cast<int>(sizeof value);
        if (!pv)
            return size;
        if (c < size)
            return platform::Fail(ERROR_INSUFFICIENT_BUFFER, 0);
        std::memcpy(pv, &value, sizeof value);
        return size;
    };
    switch (object->type) {
    case OBJ_FONT:
        return copy(object->logFont);
    case OBJ_BITMAP: {
        // Monochrome rows are rounded up to 16-bit words: 17 pixels give (32 / 16) * 2 = 4 bytes.
        // Other images count 4 bytes a pixel. The bits pointer is null, so the pixels are not
        // reachable through this structure.
        const BITMAP bitmap{0, object->image.width(), object->image.height(),
                            object->monochrome ? ((object->image.width() + 15) / 16) * 2 : object->image.width() * 4,
                            1, static_cast<WORD>(object->monochrome ? 1 : 32), nullptr};
        return copy(bitmap);
    }
    default:
        return platform::Fail(ERROR_INVALID_PARAMETER, 0);
    }
}

HBRUSH WINAPI CreateSolidBrush(COLORREF color)
{
    // Only the three colour bytes are kept; the top byte of a COLORREF carries flags, not colour.
    return static_cast<HBRUSH>(AddGdiObject(SolidBrush(color & 0x00FFFFFFu)));
}

HBRUSH WINAPI CreatePatternBrush(HBITMAP hbm)
{
    GdiObject* bitmap = FindGdiObject(hbm, OBJ_BITMAP);
    if (!bitmap)
        return platform::Fail(ERROR_INVALID_HANDLE, HBRUSH{nullptr});
    GdiObject brush = SolidBrush(0);
    // The brush holds its own QImage, so the pattern remains when the bitmap's handle is deleted.
    brush.image = bitmap->image;
    brush.monochrome = bitmap->monochrome;
    return static_cast<HBRUSH>(AddGdiObject(std::move(brush)));
}

HPEN WINAPI CreatePen(int iStyle, int cWidth, COLORREF color)
{
    if (iStyle < PS_SOLID || iStyle > PS_NULL)
        return platform::Fail(ERROR_INVALID_PARAMETER, HPEN{nullptr});
    // Width 0 or less becomes a pen one pixel wide.
    return static_cast<HPEN>(AddGdiObject(Pen(iStyle, std::max(cWidth, 1), color & 0x00FFFFFFu)));
}

HFONT WINAPI CreateFontIndirectA(const LOGFONTA* lplf)
{
    if (!lplf)
        return platform::Fail(ERROR_INVALID_PARAMETER, HFONT{nullptr});
    return static_cast<HFONT>(AddGdiObject(FontObject(*lplf)));
}

int WINAPI MulDiv(int nNumber, int nNumerator, int nDenominator)
{
    if (nDenominator == 0)
        return -1;
    // The product of two 32-bit values fits in 64 bits, so only the final quotient can be out of
    // range.
    long long number = static_cast<long long>(nNumber) * nNumerator;
    long long divisor = nDenominator;
    if (divisor < 0) {
        number = -number;
        divisor = -divisor;
    }
    // Adding half the divisor to the magnitude rounds halves away from zero: 7 * 1 / 2 gives 4 and
    // -7 * 1 / 2 gives -4.
    const long long rounded = number >= 0 ? (number + divisor / 2) / divisor : -((-number + divisor / 2) / divisor);
    // -1 reports overflow or a zero divisor, but it can also be a true result, as for 1 * -1 / 1.
    return rounded > INT32_MAX || rounded < INT32_MIN ? -1 : static_cast<int>(rounded);
}
