// Flicker-free painting: drawing goes to a memory bitmap of the rectangle, in the target's logical
// coordinates, and Finish copies it to the target at once.
#pragma once

#include <windows.h>

class BufferedPaint {
public:
    // The rectangle, or with none the target's clip box.
    BufferedPaint(HDC target, const RECT* rect = nullptr);
    ~BufferedPaint();
    BufferedPaint(const BufferedPaint&) = delete;
    BufferedPaint& operator=(const BufferedPaint&) = delete;

    // The context to draw on; null when the buffer could not be made (then Finish does nothing).
    HDC Get() const { return m_memory; }
    const RECT& Rect() const { return m_rect; }
    // Copies the buffer to the target and frees it; later calls do nothing.
    void Finish();

private:
    void Release();

    HDC m_target;
    RECT m_rect{};
    HDC m_memory = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_previous = nullptr;
};
