// The Win32 interface of this suite on Linux: one header per family below win/.
#pragma once

#include "win/types.h"
#include "win/error.h"
#include "win/handle.h"
#include "win/sync.h"
#include "win/thread.h"
#include "win/time.h"
#include "win/file.h"
#include "win/codepage.h"
#include "win/system.h"
#include "win/seh.h"
#include "win/messagebox.h"
#include "win/user.h"
#include "win/registry.h"
#include "win/accounts.h"
#include "win/console.h"
