/*
 * Reads the text back from the tooltip control itself, which finds the tool by the pair of owner
 * window and control handle.
 */
#include "testsupport/editor/BalloonText.h"

namespace pagetest {

std::string BalloonText(RootWindow& window)
{
    if (!window.m_balloonTip)
        return "";
    char text[512] = {};
    TOOLINFOA tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = window.m_window;
    tool.uId = reinterpret_cast<UINT_PTR>(window.m_balloonControl);
    tool.lpszText = text;
    SendMessageA(window.m_balloonTip, TTM_GETTEXTA, sizeof text, reinterpret_cast<LPARAM>(&tool));
    return text;
}

} // namespace pagetest
