// The vertical splitter bar: a thin window dragged with the left button between two margins of its
// parent. While dragging, a hatched bar follows the mouse; on release the splitter moves there and the
// windows beside it follow by the distance it moved.
#pragma once

#include "ssh2/tallowin/support/window/SubclassWindow.h"

#include <vector>

class SplitterBar : public SubclassHandler {
public:
    SplitterBar() = default;
    ~SplitterBar() override;
    SplitterBar(const SplitterBar&) = delete;
    SplitterBar& operator=(const SplitterBar&) = delete;

    // The bar never comes closer than these to the parent's left and right edges.
    void SetMargins(int left, int right);
    // Windows left of the bar, made wider as the bar moves right.
    void AddWidened(HWND window) { m_widened.push_back(window); }
    // Windows right of the bar, moved with it and made narrower by the same distance.
    void AddMovedAndNarrowed(HWND window) { m_movedAndNarrowed.push_back(window); }
    // Windows right of the bar, moved with it.
    void AddMoved(HWND window) { m_moved.push_back(window); }

    void Attach(HWND window) override;
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void BeginDrag();
    void Drag(POINT point);
    void EndDrag();
    void DrawTrackingBar();
    void FollowBar(int distance);

    HWND m_bar = nullptr;
    HWND m_parent = nullptr;
    HCURSOR m_sizeWestEast = nullptr;
    HBITMAP m_pattern = nullptr;
    HBRUSH m_brush = nullptr;  // made from the pattern while dragging
    int m_leftMargin = 0;
    int m_rightMargin = 0;
    int m_x = 0;  // the bar's middle in the parent while dragging
    bool m_dragging = false;
    bool m_clearedClipChildren = false;
    std::vector<HWND> m_widened;
    std::vector<HWND> m_movedAndNarrowed;
    std::vector<HWND> m_moved;
};
