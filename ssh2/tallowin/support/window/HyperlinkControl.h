// A static with SS_NOTIFY shown as a link: its text underlined in the link colour, the hand cursor and
// a tool tip over the text, and a click on the text (or the space bar) that opens the target through
// OpenLink or, without a target, tells the parent as the static's own click does.
#pragma once

#include "ssh2/tallowin/support/window/SubclassWindow.h"

#include "foundation/TextClasses.h"

class HyperlinkControl : public SubclassHandler {
public:
    HyperlinkControl();

    // Link colours, not hovered, not visited, no capture, no focus, tool tip allowed, cursors loaded.
    void Reset();
    // The tool tip's text and the link's target, ANSI texts; set before Attach.
    void SetTooltipText(const char* text);
    void SetTarget(const char* target);

    // Adds SS_NOTIFY and creates the tool tip with one tool over the client area.
    void Attach(HWND window) override;
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    // Opens the target (only a web or mail address; any other is refused) or sends the parent
    // WM_COMMAND with the control's identifier and notification 0; a done click marks the link visited.
    virtual void OnClick(HWND window);

private:
    void Paint(HWND window);
    void OnMouseMove(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void ShowToolTip(bool active);
    void SetHovered(HWND window, bool hovered);

    bool m_hovered = false;
    bool m_visited = false;
    COLORREF m_normalColour = 0;
    COLORREF m_hoveredColour = 0;
    COLORREF m_visitedColour = 0;
    cpstring m_tooltipText{CP_ACP};
    cpstring m_target{CP_ACP};
    RECT m_textRect{};  // where the text is drawn, in client coordinates
    HCURSOR m_hand = nullptr;
    HCURSOR m_arrow = nullptr;
    bool m_captured = false;
    bool m_focused = false;
    bool m_tooltipSuppressed = false;  // after a button press, until the pointer leaves the text
    HWND m_tooltip = nullptr;
};
