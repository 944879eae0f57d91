// System metrics: sizes of the parts of the system's window frames.
#pragma once

#include "win/types.h"

// The height of a button in a window caption, in pixels.
#define SM_CYSIZE 31

// The metric's value; 0 with ERROR_INVALID_PARAMETER for an index the layer does not know.
int WINAPI GetSystemMetrics(int nIndex);
