/*
 * Draws a two-state button from seven bitmaps and flips it on BM_SETSTATE. Attach makes the
 * bitmaps and must run before the first paint; the destructor deletes them. WindowProc turns
 * focus, mouse and press messages into four flags and requests a repaint, and Paint chooses a mask
 * and a picture from those flags alone.
 */
#include "ssh2/tallowin/pages/HelpToggleButton.h"

#include "ssh2/tallowin/support/window/BmpBitmap.h"
#include "ssh2/tallowin/support/window/GdiGuards.h"

#include <cryptopp/cryptlib.h>

namespace {

#include "ssh2/tallowin/pages/HelpToggleBitmaps.inc"

struct PictureData {
    const BYTE* bytes;
    std::size_t size;
};

// Indexed by Picture, so the entries must stay in the order of that enumeration.
const PictureData Pictures[HelpToggleButton::PictureCount] = {
    {BmpCollapsed, sizeof BmpCollapsed},
    {BmpCollapsedHover, sizeof BmpCollapsedHover},
    {BmpCollapsedMask, sizeof BmpCollapsedMask},
    {BmpCollapsedMaskFocus, sizeof BmpCollapsedMaskFocus},
    {BmpExpanded, sizeof BmpExpanded},
    {BmpExpandedMask, sizeof BmpExpandedMask},
    {BmpExpandedMaskFocus, sizeof BmpExpandedMaskFocus},
};

bool KeyDown(int key)
{
    // The high bit means the key is down; the low bit is only its toggle state.
    return (GetKeyState(key) & 0x8000) != 0;
}

} // namespace

HelpToggleButton::~HelpToggleButton()
{
    for (HBITMAP bitmap : m_bitmaps)
        if (bitmap)
            DeleteObject(bitmap);
}

const BYTE* HelpToggleButton::PictureBytes(Picture picture, std::size_t& size)
{
    size = Pictures[picture].size;
    return Pictures[picture].bytes;
}

void HelpToggleButton::Attach(HWND)
{
    m_hand = LoadCursorA(nullptr, IDC_HAND);
    for (int i = 0; i < PictureCount; ++i) {
        m_bitmaps[i] = CreateBitmapFromBmp(Pictures[i].bytes, Pictures[i].size);
        if (!m_bitmaps[i])
            throw CryptoPP::Exception(CryptoPP::Exception::OTHER_ERROR, "CreateBitmapFromByteArray call failed");
    }
}

HelpToggleButton::Picture HelpToggleButton::MaskShown() const
{
    const bool cue = m_focused && m_focusCue;
    if (m_expanded)
        return cue ? ExpandedMaskFocus : ExpandedMask;
    return cue ? CollapsedMaskFocus : CollapsedMask;
}

HelpToggleButton::Picture HelpToggleButton::PictureShown() const
{
    if (m_expanded)
        return Expanded;
    return m_hovered ? CollapsedHover : Collapsed;
}

void HelpToggleButton::Paint(HWND button) const
{
    PaintGuard paint(button);
    if (!paint.Get())
        return;
    HDC memory = CreateCompatibleDC(paint.Get());
    if (!memory)
        return;
    HGDIOBJ previous = SelectObject(memory, m_bitmaps[MaskShown()]);
    // The AND keeps the background where the mask is white and clears it where the mask is black;
    // the OR below then adds the picture, so this order matters.
    BitBlt(paint.Get(), 0, 0, Width, Height, memory, 0, 0, SRCAND);
    SelectObject(memory, m_bitmaps[PictureShown()]);
    BitBlt(paint.Get(), 0, 0, Width, Height, memory, 0, 0, SRCPAINT);
    // A bitmap still selected into a device context cannot be deleted, which the destructor has to
    // do later.
    SelectObject(memory, previous);
    DeleteDC(memory);
}

void HelpToggleButton::Redraw(HWND button)
{
    RedrawWindow(button, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

LRESULT HelpToggleButton::WindowProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        Paint(button);
        return 0;
    case WM_SETFOCUS:
        m_focused = true;
        // The cue appears only if one of these keys is down at the moment the focus arrives.
        m_focusCue = KeyDown(VK_TAB) || KeyDown(VK_RETURN) || KeyDown(VK_SPACE);
        Redraw(button);
        break;
    case WM_KILLFOCUS:
        m_focused = false;
        m_focusCue = false;
        Redraw(button);
        break;
    case WM_SETCURSOR:
        SetCursor(m_hand);
        return 1;
    case BM_SETSTATE:
        // The release of the button arrives as 0 and is ignored, so a press and release flip it
        // once.
        if (wParam == 0)
            return 0;
        m_expanded = !m_expanded;
        // Replaying the focus change recomputes the cue: pressing with Space held shows it,
        // pressing with the mouse clears it. Both handlers also redraw the new state.
        SendMessageA(button, WM_KILLFOCUS, 0, 0);
        SendMessageA(button, WM_SETFOCUS, 0, 0);
        if (lParam == 0)
            SendMessageA(GetParent(button), BM_SETSTATE, m_expanded, reinterpret_cast<LPARAM>(button));
        return 0;
    case WM_MOUSEMOVE:
        if (!m_hovered) {
            // Leave tracking ends once WM_MOUSELEAVE is sent, so it is requested anew on each
            // entry.
            TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, button, 0};
            TrackMouseEvent(&track);
            m_hovered = true;
            InvalidateRect(button, nullptr, TRUE);
        }
        return 0;
    case WM_MOUSELEAVE:
        m_hovered = false;
        InvalidateRect(button, nullptr, TRUE);
        return 0;
    default:
        break;
    }
    return CallPrevious(button, message, wParam, lParam);
}
