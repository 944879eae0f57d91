// Small routines around the SFTP commands: the one-colour map, tests of command arguments and
// message printing of narrow text.
#pragma once

#include "dravo/console/UiConsole.h"
#include "foundation/TextClasses.h"

#include <cstdint>

// The whole text in one colour code (0 normal, 1 emphasis, 2 path colour).
ColourMap MakeColorMap(int32_t code);
// True when the text holds "*" or "?".
bool HasWildcards(const widestring& text);
// True when every byte is a digit of the base; true for an empty text.
bool IsOctalNumber(const std::string& text);
bool IsDecimalNumber(const std::string& text);
// The text converted from its own code page, then printed at the level (0 plain, 1 warning, 2 error).
void PrintMessage(const cpstring& text, int32_t level);
