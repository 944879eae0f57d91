// Flags of SetWindowPos and DeferWindowPos beyond those of win/user.h and win/window_relations.h.
#pragma once

#include "win/user.h"

// Keep no bits of the old client area: the layer always repaints moved windows, so it has no effect.
#define SWP_NOCOPYBITS 0x0100
