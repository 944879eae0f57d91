// The paths of the running process: its executable and the directory the layer reports as system directory.
#pragma once

#include <windows.h>

#include "kernel/codepage_registry.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace platform {

// The executable's path in UTF-16, resolved once; empty when the system cannot say.
const std::u16string& ExecutablePath();

// The directory of the executable (no trailing separator unless it is the root).
std::u16string SystemDirectory();

// The text in the character set of the calling form: ANSI for the A forms, UTF-16 for the W forms.
inline std::string TextForForm(std::u16string_view text, char*) { return WideToAnsi(text); }
inline std::u16string TextForForm(std::u16string_view text, char16_t*) { return std::u16string(text); }

// Copies text and a terminator when both fit in size units and returns the text's length; otherwise writes
// nothing and returns the size needed, terminator included.
template <class Unit>
UINT CopyOrTellSize(std::basic_string_view<Unit> text, Unit* buffer, UINT size)
{
    if (buffer && text.size() < size) {
        std::copy(text.begin(), text.end(), buffer);
        buffer[text.size()] = Unit();
        return static_cast<UINT>(text.size());
    }
    return static_cast<UINT>(text.size() + 1);
}

} // namespace platform
