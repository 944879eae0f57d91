// The handler of a member's help toggle button: an owner-drawn 18 by 17 button that shows a
// collapsed or an expanded picture (the collapsed one brighter under the mouse, a dotted focus cue
// when the keyboard brought the focus), flips on a press and tells its page (BM_SETSTATE to the
// parent with the new state and the button). A caller that flips it itself passes a non-zero lParam
// with BM_SETSTATE, and the page is not told.
#pragma once

#include "ssh2/tallowin/support/window/SubclassWindow.h"

class HelpToggleButton : public SubclassHandler {
public:
    enum Picture {
        Collapsed,
        CollapsedHover,
        CollapsedMask,
        CollapsedMaskFocus,
        Expanded,
        ExpandedMask,
        ExpandedMaskFocus,
        PictureCount,
    };
    static constexpr int Width = 18;
    static constexpr int Height = 17;

    HelpToggleButton() = default;
    ~HelpToggleButton() override;
    HelpToggleButton(const HelpToggleButton&) = delete;
    HelpToggleButton& operator=(const HelpToggleButton&) = delete;

    // Loads the hand cursor and makes the seven bitmaps; a bitmap that cannot be made raises
    // CryptoPP::Exception "CreateBitmapFromByteArray call failed".
    void Attach(HWND button) override;
    LRESULT WindowProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam) override;

    // The mask and the picture that WM_PAINT blits (SRCAND, then SRCPAINT) in the present state.
    Picture MaskShown() const;
    Picture PictureShown() const;
    // The BMP file image of a picture, as the program keeps it.
    static const BYTE* PictureBytes(Picture picture, std::size_t& size);

    bool m_expanded = false;
    bool m_focused = false;
    bool m_focusCue = false;
    bool m_hovered = false;

private:
    void Paint(HWND button) const;
    static void Redraw(HWND button);

    HBITMAP m_bitmaps[PictureCount] = {};
    HCURSOR m_hand = nullptr;
};
