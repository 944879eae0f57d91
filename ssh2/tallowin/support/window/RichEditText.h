// Filling a rich edit control with text or RTF in one stream.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

// Streams the text into the rich edit with EM_STREAMIN, in place of its text, and scrolls back to the
// first line. A format of 0 takes RTF for a text that begins with "{\rtf" and plain text otherwise; with
// 0 or SF_RTF a text beginning with the shorthand "{\r " reads as "{\rtf ". SF_UNICODE is ignored: the
// stream carries the ANSI code page. True when the control took the stream.
bool SetRichEditText(HWND richEdit, std::string_view ansiText, DWORD format = 0);
// The same for a wide text, converted to the ANSI code page first.
bool SetRichEditText(HWND richEdit, std::u16string_view text, DWORD format = 0);
