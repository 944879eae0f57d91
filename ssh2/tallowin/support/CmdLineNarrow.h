// Narrow-text look-ups on the command-line parser for the settings editor's start-up.
#pragma once

#include "foundation/CmdLine.h"
#include "foundation/TextClasses.h"

#include <windows.h>

// The positional parameter at index, converted into out's code page; false (out untouched) when
// there is none.
bool GetParam(CmdLine& commandLine, DWORD index, cpstring& out, bool mark);
// Whether the switch named in the cpstring's code page was given.
bool HasSwitch(CmdLine& commandLine, const cpstring& name, bool mark);
