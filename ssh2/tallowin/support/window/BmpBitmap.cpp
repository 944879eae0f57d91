// The image is checked against its own size before any pixel is read: file header, information
// header, colour table and every row of pixels must lie inside the bytes.
#include "ssh2/tallowin/support/window/BmpBitmap.h"

#include "ssh2/tallowin/support/window/GdiGuards.h"

#include <cstring>
#include <vector>

namespace {

constexpr WORD kSignature = 0x4D42;  // "BM"
constexpr std::size_t kFileHeaderSize = 14;
constexpr long long kMaxDimension = 1 << 15;

bool PaletteDepth(WORD bits)
{
    return bits == 1 || bits == 4 || bits == 8;
}

bool SupportedDepth(WORD bits)
{
    return PaletteDepth(bits) || bits == 24 || bits == 32;
}

// Builds a logical palette from the colour table and realises it on the screen. If the palette or
// the screen context cannot be had, it does nothing, and the caller carries on.
void RealizeColours(const RGBQUAD* table, DWORD count)
{
    std::vector<BYTE> storage(sizeof(LOGPALETTE) + count * sizeof(PALETTEENTRY));
    auto* palette = reinterpret_cast<LOGPALETTE*>(storage.data());
    palette->palVersion = 0x300;
    palette->palNumEntries = static_cast<WORD>(count);
    // Copied member by member because RGBQUAD stores blue first and PALETTEENTRY red first.
    for (DWORD i = 0; i < count; ++i)
        palette->palPalEntry[i] = PALETTEENTRY{table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, 0};
    GdiObject made(CreatePalette(palette));
    WindowDC screen(nullptr);
    if (made.Get() && screen.Get()) {
        // TRUE selects it as a background palette, which is matched to colours already in the
        // system palette.
        SelectPalette(screen.Get(), static_cast<HPALETTE>(made.Get()), TRUE);
        RealizePalette(screen.Get());
    }
}

} // namespace

HBITMAP CreateBitmapFromBmp(const BYTE* bytes, std::size_t size)
{
    // Both headers, 14 + 40 bytes, must be there before they are copied out. The copies also avoid
    // reading the structures from an unaligned address.
    if (!bytes || size < kFileHeaderSize + sizeof(BITMAPINFOHEADER))
        return nullptr;
    BITMAPFILEHEADER file;
    std::memcpy(&file, bytes, kFileHeaderSize);
    if (file.bfType != kSignature)
        return nullptr;
    BITMAPINFOHEADER info;
    std::memcpy(&info, bytes + kFileHeaderSize, sizeof info);
    const long long width = info.biWidth;
    // A negative height marks rows stored top-down. It is widened before the sign changes, because
    // the lowest 32-bit value has no positive counterpart; `info` keeps the sign for the bitmap
    // call.
    const long long height = info.biHeight < 0 ? -static_cast<long long>(info.biHeight) : info.biHeight;
    // A longer information header is accepted, and its first 40 bytes are used.
    if (info.biSize < sizeof info || info.biCompression != BI_RGB || !SupportedDepth(info.biBitCount) || width <= 0 ||
        height <= 0 || width > kMaxDimension || height > kMaxDimension)
        return nullptr;
    // An 8-bit image has 256 colours; 24- and 32-bit images have 0, so the check below refuses
    // them if they declare a table.
    const DWORD colours = PaletteDepth(info.biBitCount) ? 1u << info.biBitCount : 0;
    if (info.biClrUsed > colours)
        return nullptr;
    const std::size_t tableAt = kFileHeaderSize + info.biSize;
    // A declared count of 0 stands for the full table: 1024 bytes at 8 bits, against 64 when 16
    // colours are declared.
    const std::size_t tableBytes = static_cast<std::size_t>(info.biClrUsed ? info.biClrUsed : colours) * sizeof(RGBQUAD);
    // Rows are padded to 4 bytes: 5 pixels of 24 bits give (120 + 31) / 32 * 4 = 16 bytes for 15
    // bytes of colour.
    const std::size_t stride = ((static_cast<std::size_t>(width) * info.biBitCount + 31) / 32) * 4;
    const std::size_t pixelBytes = stride * static_cast<std::size_t>(height);
    if (tableAt > size || tableBytes > size - tableAt || file.bfOffBits < tableAt + tableBytes ||
        file.bfOffBits > size || pixelBytes > size - file.bfOffBits)
        return nullptr;

    // The information header and a whole colour table (entries the file leaves out are black), aligned.
    std::vector<BYTE> header(sizeof(BITMAPINFOHEADER) + colours * sizeof(RGBQUAD));
    std::memcpy(header.data(), &info, sizeof info);
    // Extra bytes of a longer header are not copied, so the size must say 40 for the table to be
    // found right behind it.
    reinterpret_cast<BITMAPINFOHEADER*>(header.data())->biSize = sizeof(BITMAPINFOHEADER);
    // Declares the full table, so a pixel index beyond the file's own entries finds a black one.
    reinterpret_cast<BITMAPINFOHEADER*>(header.data())->biClrUsed = colours;
    std::memcpy(header.data() + sizeof(BITMAPINFOHEADER), bytes + tableAt, tableBytes);
    const auto* table = reinterpret_cast<const RGBQUAD*>(header.data() + sizeof(BITMAPINFOHEADER));
    if (colours)
        RealizeColours(table, colours);
    WindowDC screen(nullptr);
    return CreateDIBitmap(screen.Get(), reinterpret_cast<const BITMAPINFOHEADER*>(header.data()), CBM_INIT,
                          bytes + file.bfOffBits, reinterpret_cast<const BITMAPINFO*>(header.data()), DIB_RGB_COLORS);
}
