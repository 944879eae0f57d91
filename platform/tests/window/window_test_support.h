// Helpers of the window tests: a parent window that records what its children tell it, the queue pump
// and text reading.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace window_test {

struct Notice {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    UINT code;  // HIWORD(wParam) of WM_COMMAND, the NMHDR code of WM_NOTIFY
};

// A top-level window of a registered class; records WM_COMMAND and WM_NOTIFY codes and answers
// WM_NOTIFY through `onNotify` when set.
class Recorder {
public:
    Recorder(int width = 400, int height = 300);
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    HWND window = nullptr;
    std::vector<Notice> notices;
    std::function<LRESULT(NMHDR&)> onNotify;

    // The WM_COMMAND notification codes received, in order.
    std::vector<WORD> CommandCodes() const;
    // The WM_NOTIFY codes received, in order.
    std::vector<UINT> NotifyCodes() const;
    HWND Child(LPCSTR className, DWORD style, int id, LPCSTR text = "", int width = 200, int height = 100);
};

// Registers a class of that name and window procedure (once: a second call finds it there); the
// name, or null when it could not be registered.
LPCSTR RegisteredClass(LPCSTR name, WNDPROC procedure);

void Pump();
std::string TextOf(HWND window);

} // namespace window_test
