// Answering message boxes in place of the user (tests): every MessageBoxA/W goes to the responder,
// which sees the box and returns the button pressed.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace platform {

struct MessageBoxRequest {
    HWND owner = nullptr;
    std::string text;     // UTF-8
    std::string caption;  // UTF-8
    UINT type = 0;        // the uType given
    int defaultButton = IDOK;
};

using MessageBoxResponder = std::function<int(const MessageBoxRequest&)>;

// Installs the responder (empty: boxes are shown again as before) and returns the previous one.
MessageBoxResponder SetMessageBoxResponder(MessageBoxResponder responder);

} // namespace platform
