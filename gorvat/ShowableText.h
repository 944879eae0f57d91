// Text from the peer or from failures as it may be shown on a terminal: every control character
// (C0, DEL and C1) becomes a blank, so no text can move the cursor, recolour or retitle the terminal.
#pragma once

#include "foundation/TextClasses.h"

namespace xol {

widestring WithoutControlCharacters(const widestring& text);
// The same for narrow text in the ANSI code page.
cpstring WithoutControlCharacters(const cpstring& text);

} // namespace xol
