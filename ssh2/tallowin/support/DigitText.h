// The digits-only test of the list-view sorters.
#pragma once

// True when every byte of the (ANSI, zero-terminated) text is a decimal digit; the empty text gives true.
bool IsAllDigits(const char* text);
