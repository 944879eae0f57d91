/*
 * Makes foreign text fit to show, widening narrow text through the ANSI code page and filtering
 * server text character by character.
 */
#include "dravo/interpreter/InterpreterText.h"

#include "foundation/TextConversion.h"

widestring FromAnsiText(const char* text)
{
    return ToWideString(cpstring(text, cpstring::UpToZero, GetACP()));
}

widestring ServerMessage(const widestring& text)
{
    widestring kept;
    // Line feeds and carriage returns are dropped too, so a message stays on one line.
    for (WCHAR c : text)
        if (c == u'\t' || (c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0)))
            kept += c;
    return kept;
}
