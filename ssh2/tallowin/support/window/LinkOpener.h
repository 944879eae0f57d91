// Opening a clicked link: only web and mail addresses are handed to the shell.
#pragma once

#include <windows.h>

#include <string_view>

// True for an "http:" or "https:" address with "//" and a host, or a "mailto:" address; the scheme
// is compared without regard to case. Paths, "file:", script and other schemes are false.
bool IsOpenableLink(std::string_view target);

// Opens the target with ShellExecuteA "open" when IsOpenableLink; true when it was opened.
bool OpenLink(LPCSTR target);
