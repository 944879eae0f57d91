// Shell calls: opening a document or an address with the program the desktop associates with it.
#pragma once

#include "win/types.h"
#include "win/messagebox.h"

// Failure values of ShellExecuteA (each also left as the last error); success is a value above 32.
#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_NOASSOC 31

// Only the "open" verb (or a null verb, which means it) is known; any other gives SE_ERR_NOASSOC.
// A target with a URL scheme ("name:", two or more characters) is handed on unchanged; any other
// target is a path, which must exist (ERROR_FILE_NOT_FOUND, or ERROR_PATH_NOT_FOUND when its
// directory is missing too), taken relative to `directory` when one is given. Parameters apply to
// programs only and are not passed to the program that opens the document; the show command is
// left to that program. Does not wait for the document to open.
HINSTANCE ShellExecuteA(HWND window, LPCSTR verb, LPCSTR target, LPCSTR parameters, LPCSTR directory,
                        INT showCommand);

namespace platform {

// Called in place of starting the desktop's opener, with the URL or the absolute Linux path it
// would be given; nullptr: targets are opened. Returns the previous opener. For tests.
using ShellOpenObserver = void (*)(const char* target);
ShellOpenObserver SetShellOpenObserver(ShellOpenObserver observer);

} // namespace platform
