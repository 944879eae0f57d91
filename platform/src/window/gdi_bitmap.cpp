// Bitmaps (held as 32-bit images; monochrome ones hold black and white only) and palettes.
#include "window/gdi_dc.h"

#include "kernel/fail.h"

#include <cstring>

namespace platform::window {
namespace {

// Builds bitmaps and palettes as GDI objects, with the pixels of each bitmap kept in a
// Format_RGB32 QImage. The bitmap calls check size and format first, start from a black image,
// copy the caller's pixels into it where there are any, and pass it to AddBitmap, which registers
// it and returns the handle. Monochrome bitmaps use the same image format and are told apart by a
// flag. Selecting a palette only records its handle in the context, since realizing it maps
// nothing. The limit of 1 << 26 pixels equals 8192 x 8192, or 256 MiB of image data.
constexpr long long kMaxPixels = 1ll << 26;

HBITMAP AddBitmap(QImage image, bool monochrome)
{
    GdiObject bitmap;
    bitmap.type = OBJ_BITMAP;
    bitmap.image = std::move(image);
    bitmap.monochrome = monochrome;
    return static_cast<HBITMAP>(AddGdiObject(std::move(bitmap)));
}

bool SizeAllowed(int width, int height)
{
    // The product is taken in 64 bits, since 65536 x 65536 would overflow an int; 8192 x 8192 just
    // passes and 8192 x 8193 is refused.
    return width > 0 && height > 0 && static_cast<long long>(width) * height <= kMaxPixels;
}

QImage Blank(int width, int height, QRgb fill)
{
    // QImage leaves new pixel memory uninitialised, so the fill is what gives a bitmap without
    // source bits a defined colour.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

// The colour of pixel x of one row of a DIB, or of a palette image through its colour table.
QRgb DibPixel(const BYTE* row, int x, int bits, const RGBQUAD* table, DWORD tableSize)
{
    // An index past the end of the table gives black instead of reading beyond the caller's
    // colours.
    auto fromTable = [&](DWORD index) {
        if (index >= tableSize)
            return qRgb(0, 0, 0);
        return qRgb(table[index].rgbRed, table[index].rgbGreen, table[index].rgbBlue);
    };
    switch (bits) {
    case 1:
        // The leftmost pixel is the highest bit: x = 10 reads byte 1 and shifts it right by 5.
        return fromTable((row[x / 8] >> (7 - x % 8)) & 1);
    case 4:
        // Even pixels take the high half of a byte and odd ones the low half, so x = 3 is the low
        // half of byte 1.
        return fromTable((row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF);
    case 8:
        return fromTable(row[x]);
    case 24:
        // DIB pixels are stored blue, green, red, hence the descending offsets.
        return qRgb(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]);
    default:
        return qRgb(row[x * 4 + 2], row[x * 4 + 1], row[x * 4]);
    }
}

bool SupportedDepth(WORD bits)
{
    return bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32;
}

} // namespace
} // namespace platform::window

using namespace platform::window;

HBITMAP WINAPI CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const void* lpBits)
{
    if (nPlanes != 1 || (nBitCount != 1 && nBitCount != 32) || !SizeAllowed(nWidth, nHeight))
        return platform::Fail(ERROR_INVALID_PARAMETER, HBITMAP{nullptr});
    const bool monochrome = nBitCount == 1;
    QImage image = Blank(nWidth, nHeight, monochrome ? qRgb(0, 0, 0) : qRgb(0, 0, 0));
    if (lpBits) {
        const auto* bytes = static_cast<const BYTE*>(lpBits);
        // Monochrome rows are padded to 16 bits here, unlike DIB rows, which are padded to 32: a
        // width of 17 gives ((17 + 15) / 16) * 2 = 4 bytes.
        const int stride = monochrome ? ((nWidth + 15) / 16) * 2 : nWidth * 4;
        for (int y = 0; y < nHeight; ++y) {
            const BYTE* row = bytes + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
            for (int x = 0; x < nWidth; ++x) {
                const QRgb white = qRgb(255, 255, 255);
                image.setPixel(x, y, monochrome ? (((row[x / 8] >> (7 - x % 8)) & 1) ? white : qRgb(0, 0, 0))
                                                : DibPixel(row, x, 32, nullptr, 0));
            }
        }
    }
    return AddBitmap(std::move(image), monochrome);
}

HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int cx, int cy)
{
    DeviceContext* context = FindDeviceContext(hdc);
    if (!context)
        return platform::Fail(ERROR_INVALID_HANDLE, HBITMAP{nullptr});
    // A zero width or height is no error: it yields a 1 x 1 monochrome bitmap, as in GDI.
    if (cx == 0 || cy == 0)
        return CreateBitmap(1, 1, 1, 1, nullptr);
    if (!SizeAllowed(cx, cy))
        return platform::Fail(ERROR_INVALID_PARAMETER, HBITMAP{nullptr});
    // A memory context makes bitmaps like the one selected into it (monochrome when it is new).
    const GdiObject* selected = SelectedBitmap(*context);
    // Window and screen contexts have no selected bitmap, so they always lead to a colour bitmap.
    const bool monochrome = selected && selected->monochrome;
    return AddBitmap(Blank(cx, cy, qRgb(0, 0, 0)), monochrome);
}

HBITMAP WINAPI CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* pbmih, DWORD flInit, const void* pjBits,
                              const BITMAPINFO* pbmi, UINT iUsage)
{
    if (hdc && !FindDeviceContext(hdc))
        return platform::Fail(ERROR_INVALID_HANDLE, HBITMAP{nullptr});
    if (!pbmih || pbmih->biSize < sizeof(BITMAPINFOHEADER) || iUsage != DIB_RGB_COLORS)
        return platform::Fail(ERROR_INVALID_PARAMETER, HBITMAP{nullptr});
    // Widened before negating, because the lowest LONG has no positive counterpart in 32 bits; it
    // becomes 2147483648 and fails the INT32_MAX test before the narrowing cast.
    const long long height = pbmih->biHeight < 0 ? -static_cast<long long>(pbmih->biHeight) : pbmih->biHeight;
    const int width = pbmih->biWidth;
    if (height > INT32_MAX || !SizeAllowed(width, static_cast<int>(height)))
        return platform::Fail(ERROR_INVALID_PARAMETER, HBITMAP{nullptr});
    QImage image = Blank(width, static_cast<int>(height), qRgb(0, 0, 0));
    // Without CBM_INIT the bitmap stays black, and neither pjBits nor pbmi is looked at.
    if (!(flInit & CBM_INIT))
        return AddBitmap(std::move(image), false);
    const WORD bits = pbmi ? pbmi->bmiHeader.biBitCount : 0;
    if (!pjBits || !pbmi || !SupportedDepth(bits) || pbmi->bmiHeader.biCompression != BI_RGB)
        return platform::Fail(ERROR_INVALID_PARAMETER, HBITMAP{nullptr});
    // A biClrUsed of zero means a full table, for example 1 << 4 = 16 entries at 4 bits; 24 and 32
    // bits use no table.
    const DWORD tableSize = bits <= 8 ? (pbmi->bmiHeader.biClrUsed ? pbmi->bmiHeader.biClrUsed : 1u << bits) : 0;
    // The colours follow the header, whose own size field gives the offset, so longer header
    // versions work too.
    const auto* table = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(pbmi) + pbmi->bmiHeader.biSize);
    // Rows are padded to 32 bits: 5 pixels at 24 bits make 120 bits, so (120 + 31) / 32 = 4 units,
    // or 16 bytes.
    const std::size_t stride = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
    const bool bottomUp = pbmi->bmiHeader.biHeight > 0;
    for (int y = 0; y < image.height(); ++y) {
        // A positive height means the bottom row is stored first: of 3 rows, y = 0 reads source
        // row 2.
        const int sourceRow = bottomUp ? image.height() - 1 - y : y;
        const BYTE* row = static_cast<const BYTE*>(pjBits) + static_cast<std::size_t>(sourceRow) * stride;
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, DibPixel(row, x, bits, table, std::min<DWORD>(tableSize, 256)));
    }
    return AddBitmap(std::move(image), false);
}

HPALETTE WINAPI CreatePalette(const LOGPALETTE* plpal)
{
    if (!plpal || plpal->palVersion != 0x300 || plpal->palNumEntries == 0)
        return platform::Fail(ERROR_INVALID_PARAMETER, HPALETTE{nullptr});
    GdiObject palette;
    palette.type = OBJ_PAL;
    // palPalEntry is declared with one element but stands for palNumEntries of them in the
    // caller's memory; they are copied, so the caller may free the structure afterwards.
    palette.entries.assign(plpal->palPalEntry, plpal->palPalEntry + plpal->palNumEntries);
    return static_cast<HPALETTE>(AddGdiObject(std::move(palette)));
}

HPALETTE WINAPI SelectPalette(HDC hdc, HPALETTE hPal, BOOL)
{
    DeviceContext* context = FindDeviceContext(hdc);
    if (!context || !FindGdiObject(hPal, OBJ_PAL))
        return platform::Fail(ERROR_INVALID_HANDLE, HPALETTE{nullptr});
    HGDIOBJ previous = context->state.palette;
    context->state.palette = hPal;
    return static_cast<HPALETTE>(previous);
}

UINT WINAPI RealizePalette(HDC hdc)
{
    DeviceContext* context = FindDeviceContext(hdc);
    if (!context)
        return platform::Fail(ERROR_INVALID_HANDLE, UINT{0xFFFFFFFFu});
    // True-colour surfaces take every colour as it is: nothing is mapped.
    return 0;
}
