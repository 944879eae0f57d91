// The rows of a message box drawn over a full-screen console.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace platform::console {

// The rows of a framed message box for a screen of `screen` cells: the caption and, below a rule, the
// text's lines; a line wider than the screen allows is broken. Control characters are left out, a tab
// shows as a blank and a final line end ends the last line. All rows are equally wide. Empty when the
// box does not fit on the screen.
std::vector<std::u16string> BoxRows(std::u16string_view caption, std::u16string_view text, COORD screen);

} // namespace platform::console
