// The handler of a member page control: typing or pasting into it marks the settings modified, and
// the error balloon follows the focus when the keyboard moves it.
#pragma once

#include "ssh2/tallowin/support/window/SubclassWindow.h"

class PageControlHook : public SubclassHandler {
public:
    // page: the member page, whose dialog user data is its evaluator.
    explicit PageControlHook(HWND page) : m_page(page) {}
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    HWND m_page;
};
