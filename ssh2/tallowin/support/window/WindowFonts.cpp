/*
 * Finds a window's font through a chain of fall-backs and sizes a window to its text; no font is
 * created here, so callers must not delete the handle they get.
 */
#include "ssh2/tallowin/support/window/WindowFonts.h"

#include "ssh2/tallowin/support/window/GdiGuards.h"
#include "ssh2/tallowin/support/window/WindowPlacement.h"

#include "codec/ByteOrderMark.h"

#include <string>

namespace {

HFONT FontOf(HWND window)
{
    return window ? reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0)) : nullptr;
}

} // namespace

HFONT GetWindowFont(HWND window)
{
    if (HFONT own = FontOf(window))
        return own;
    if (HFONT parents = FontOf(GetParent(window)))
        return parents;
    return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

bool GetWindowLogFont(HWND window, LOGFONTA& logFont)
{
    // GetObjectA returns the number of bytes it stored, so anything but the full structure size
    // counts as failure.
    return GetObjectA(GetWindowFont(window), sizeof logFont, &logFont) == static_cast<int>(sizeof logFont);
}

bool FitWindowToText(HWND window, HFONT font)
{
    cpstring text(GetACP());
    if (!ReadWindowText(window, text))
        return false;
    std::string measured(text);
    const codec::ByteOrderMark mark = codec::MatchByteOrderMark(measured);
    if (mark.encoding == codec::MarkedEncoding::Utf8)
        measured.erase(0, mark.length);
    WindowDC dc(window);
    if (!dc.Get())
        return false;
    const HGDIOBJ previous = SelectObject(dc.Get(), font);
    SIZE extent{};
    const bool measuredOk = GetTextExtentPoint32A(dc.Get(), measured.c_str(), static_cast<int>(measured.size()), &extent) != FALSE;
    // Put back before the result is tested, so a failed measurement does not leave the caller's
    // font selected.
    SelectObject(dc.Get(), previous);
    return measuredOk && SetWindowPos(window, nullptr, 0, 0, extent.cx + 2, extent.cy, SWP_NOMOVE | SWP_NOZORDER) != FALSE;
}
