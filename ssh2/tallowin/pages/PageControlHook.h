// The handler of a member page control: a paste into it marks the settings modified (the text a key
// changes marks them through the page's EN_CHANGE; a key that changes nothing marks nothing), and the
// error balloon follows the focus when the keyboard moves it.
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
