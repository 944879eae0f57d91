/*
 * Draws into an off-screen bitmap and copies it over in one blit. The constructor ends either with
 * a complete buffer or with m_memory null, the state Finish tests. Finish must be called to show
 * anything, as the destructor just frees.
 */
#include "ssh2/tallowin/support/window/BufferedPaint.h"

BufferedPaint::BufferedPaint(HDC target, const RECT* rect) : m_target(target)
{
    if (rect)
        m_rect = *rect;
    else if (GetClipBox(target, &m_rect) == ERROR)
        return;
    m_memory = CreateCompatibleDC(target);
    m_bitmap = CreateCompatibleBitmap(target, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top);
    if (!m_memory || !m_bitmap) {
        Release();
        return;
    }
    m_previous = SelectObject(m_memory, m_bitmap);
    // Maps the rectangle's corner to bitmap pixel (0, 0), so callers draw with the target's
    // coordinates.
    SetWindowOrgEx(m_memory, m_rect.left, m_rect.top, nullptr);
}

BufferedPaint::~BufferedPaint()
{
    Release();
}

void BufferedPaint::Finish()
{
    if (!m_memory)
        return;
    BitBlt(m_target, m_rect.left, m_rect.top, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top, m_memory,
           m_rect.left, m_rect.top, SRCCOPY);
    Release();
}

void BufferedPaint::Release()
{
    // A bitmap still selected into a context cannot be deleted, so the old one goes back first.
    if (m_memory && m_previous)
        SelectObject(m_memory, m_previous);
    if (m_memory)
        DeleteDC(m_memory);
    if (m_bitmap)
        DeleteObject(m_bitmap);
    m_memory = nullptr;
    m_bitmap = nullptr;
    m_previous = nullptr;
}
