// Texts the interpreter shows that come from elsewhere: narrow exception texts and the server's
// status messages.
#pragma once

#include "foundation/TextClasses.h"

// The parts one after another (wide texts and zero-terminated wide literals).
template <class... Parts>
widestring Concat(const Parts&... parts)
{
    widestring text;
    ((text += parts), ...);
    return text;
}

// A zero-terminated text in the ANSI code page.
widestring FromAnsiText(const char* text);
// The text without control characters other than tab, so a server cannot steer the terminal.
widestring ServerMessage(const widestring& text);
