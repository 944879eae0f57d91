// The handler of a read-only multi-line rich edit that shows help texts and hints: a box in its own
// colours, framed by a one-pixel border in its border colour just outside its client area, that never
// takes the focus or scrolls with the wheel, and knows how tall it must be.
#pragma once

#include "ssh2/tallowin/support/window/SubclassWindow.h"

#include <string>
#include <vector>

class InfoBox : public SubclassHandler {
public:
    InfoBox(COLORREF border, COLORREF background, HFONT font);
    ~InfoBox() override;

    void Attach(HWND window) override;
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    // Pixels: the stored words wrapped greedily at the client width less 8 (at least one line), plus the
    // explicit line breaks, times the line height, plus the vertical margins and 2.
    INT RequiredHeight() const;

private:
    void StoreText(const char* text);
    void PaintBorder(HWND window) const;

    COLORREF m_border;
    COLORREF m_background;
    HPEN m_pen = nullptr;
    std::string m_text;
    INT m_horizontalMargins = 0;
    INT m_verticalMargins = 0;
    INT m_lineBreaks = 0;
    HWND m_window = nullptr;
    HFONT m_font;
    INT m_lineHeight = 0;
    std::vector<INT> m_wordWidths;
};
