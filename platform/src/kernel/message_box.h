// The backend that shows message boxes. The default writes the box to standard error and answers with the
// default button; a console or window layer installs its own.
#pragma once

#include <windows.h>

#include <string_view>

namespace platform {

// Shows the box and returns the button pressed. uType's button set is valid; defaultButton is the answer
// of a box that nobody can see.
using MessageBoxBackend = int (*)(HWND owner, std::u16string_view text, std::u16string_view caption, UINT type,
                                  int defaultButton);

// Installs a backend (nullptr: the default) and returns the previous one.
MessageBoxBackend SetMessageBoxBackend(MessageBoxBackend backend);

} // namespace platform
