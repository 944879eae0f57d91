// The error balloon of a window: at most one, shown at a control until hidden.
#include "ssh2/tallowin/pages/RootWindow.h"
#include "ssh2/tallowin/pages/WindowErrors.h"

namespace {

// The buffer starts zeroed, so a failed lookup gives an empty name, which PositionBalloonTip
// treats like a control of no special kind.
std::string ClassOf(HWND window)
{
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

} // namespace

// Returns false for a control that is not visible; a balloon or tool that cannot be created raises
// an error instead.
bool RootWindow::ShowBalloonTip(HWND control, const std::u16string& text, const std::u16string& title)
{
    // Done before the visibility test, so an old balloon disappears even when no new one follows.
    HideBalloonTip();
    if (!IsWindowVisible(control))
        return false;
    m_balloonTip = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, "", WS_POPUP | TTS_BALLOON | TTS_NOPREFIX, 0, 0, 0,
                                   0, m_window, nullptr, m_instance, nullptr);
    if (!m_balloonTip)
        RaiseWindowError("Balloon ToolTip could not be created.", "CreateWindow");
    const std::string message = WideAnsi(text);
    const std::string caption = WideAnsi(title);
    TOOLINFOA tool{};
    tool.cbSize = sizeof tool;
    // TTF_TRACK leaves place and activation to the TTM_TRACK messages instead of the mouse;
    // TTF_IDISHWND makes uId a window handle.
    tool.uFlags = TTF_TRACK | TTF_CENTERTIP | TTF_TRANSPARENT | TTF_IDISHWND;
    tool.hwnd = m_window;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = const_cast<LPSTR>(message.c_str());
    if (!SendMessageA(m_balloonTip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool))) {
        // Cleared before raising, so that m_balloonTip never keeps a balloon that has no tool.
        DestroyWindow(m_balloonTip);
        m_balloonTip = nullptr;
        RaiseWindowError("Couldn't create the ToolTip control.", "TTM_ADDTOOL");
    }
    m_balloonControl = control;
    PositionBalloonTip(control);
    SendMessageA(m_balloonTip, TTM_SETMAXTIPWIDTH, 0, 150);
    SendMessageA(m_balloonTip, TTM_SETTITLEA, TTI_ERROR, reinterpret_cast<LPARAM>(caption.c_str()));
    // Activated last, when position, width and title are already set.
    SendMessageA(m_balloonTip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
    return true;
}

bool RootWindow::HideBalloonTip()
{
    if (!m_balloonTip)
        return false;
    DestroyWindow(m_balloonTip);
    m_balloonTip = nullptr;
    m_balloonControl = nullptr;
    return true;
}

void RootWindow::PositionBalloonTip(HWND control)
{
    if (!m_balloonTip)
        return;
    RECT frame{};
    ::GetWindowRect(control, &frame);
    POINT stem{frame.left, frame.bottom};
    const std::string kind = ClassOf(control);
    if (kind == "Edit") {
        const int length = GetWindowTextLengthA(control);
        // Points at the last character: a text of 4 characters asks for index 3. The coordinates
        // are read as signed, since scrolled text can lie left of the client area.
        const LRESULT position = SendMessageA(control, EM_POSFROMCHAR, length > 0 ? length - 1 : 0, 0);
        POINT point{static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position))};
        ClientToScreen(control, &point);
        stem = POINT{point.x, point.y + 10};
    } else if (kind == "Button") {
        // The centre of the button: edges at 100 and 180 give x = 140.
        stem = POINT{(frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2};
    }
    SendMessageA(m_balloonTip, TTM_TRACKPOSITION, 0, MAKELPARAM(stem.x, stem.y));
}
