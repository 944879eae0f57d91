/*
 * Gives the window tests a real parent window whose procedure writes down the notifications its
 * children send. The constructor registers the class, creates the window and then stores the
 * object's address in the window's user data; the procedure reads that address back to find the
 * list to append to. CommandCodes and NotifyCodes are filtered views of this one list, in order of
 * arrival. Pump and TextOf stand apart from it and work on the thread's queue and on any window.
 */
#include "window_test_support.h"

namespace window_test {
namespace {

LRESULT CALLBACK RecorderProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Null while CreateWindowExA is still running, since the address is stored after it returns;
    // those early messages get the default handling.
    auto* recorder = reinterpret_cast<Recorder*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (recorder && (message == WM_COMMAND || message == WM_NOTIFY)) {
        const UINT code = message == WM_COMMAND ? HIWORD(wParam) : reinterpret_cast<NMHDR*>(lParam)->code;
        // Recorded before the callback runs, so `onNotify` already finds the notice in the list.
        // The code is copied out because the NMHDR behind lParam belongs to the sender and may be
        // gone when a test looks.
        recorder->notices.push_back(Notice{message, wParam, lParam, code});
        if (message == WM_NOTIFY && recorder->onNotify)
            return recorder->onNotify(*reinterpret_cast<NMHDR*>(lParam));
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

LPCSTR RegisteredClass(LPCSTR name, WNDPROC procedure)
{
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = procedure;
    windowClass.lpszClassName = name;
    // A class that already exists counts as success and keeps the procedure it was first
    // registered with.
    if (RegisterClassA(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        return nullptr;
    return name;
}

Recorder::Recorder(int width, int height)
    : window(CreateWindowExA(0, RegisteredClass("WindowTestRecorder", RecorderProcedure), "recorder", WS_POPUP, 0, 0, width, height, nullptr, nullptr,
                             nullptr, nullptr))
{
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

Recorder::~Recorder()
{
    // Destroys the children as well. The members are still alive here, so a notice sent during
    // destruction can be recorded.
    DestroyWindow(window);
}

std::vector<WORD> Recorder::CommandCodes() const
{
    std::vector<WORD> codes;
    for (const Notice& notice : notices)
        if (notice.message == WM_COMMAND)
            codes.push_back(static_cast<WORD>(notice.code));
    return codes;
}

std::vector<UINT> Recorder::NotifyCodes() const
{
    std::vector<UINT> codes;
    for (const Notice& notice : notices)
        if (notice.message == WM_NOTIFY)
            codes.push_back(notice.code);
    return codes;
}

// WS_CHILD and WS_VISIBLE are added to any style passed in. For a child window the menu argument
// carries the control id, hence the cast.
HWND Recorder::Child(LPCSTR className, DWORD style, int id, LPCSTR text, int width, int height)
{
    return CreateWindowExA(0, className, text, WS_CHILD | WS_VISIBLE | style, 0, 0, width, height, window,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
}

void Pump()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

std::string TextOf(HWND window)
{
    char buffer[512];
    // Text beyond 511 characters is cut to leave room for the terminator; a length of zero gives
    // an empty string.
    const int length = GetWindowTextA(window, buffer, sizeof buffer);
    return std::string(buffer, static_cast<std::size_t>(length > 0 ? length : 0));
}

} // namespace window_test
