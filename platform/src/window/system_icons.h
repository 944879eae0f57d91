// The icons of the layer's static controls (STM_SETICON, STM_GETICON).
#pragma once

#include <windows.h>

namespace platform::window {

// The answer of a static control to an icon message.
LRESULT StaticIconMessage(HWND handle, UINT message, WPARAM wParam);

} // namespace platform::window
