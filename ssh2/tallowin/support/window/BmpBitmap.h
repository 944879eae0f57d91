// Bitmaps from the bytes of a BMP file.
#pragma once

#include <windows.h>

#include <cstddef>

// A bitmap of an uncompressed 1-, 4-, 8-, 24- or 32-bit BMP image, or null for bytes that are not a
// whole image of those kinds. Palette images realise their colours on the screen first.
HBITMAP CreateBitmapFromBmp(const BYTE* bytes, std::size_t size);
