// Themes ("Uxtheme.dll", also reached by name through LoadLibrary and GetProcAddress): themes are always
// active; a dialog page can take the tab control's body as its background.
#pragma once

#include "win/types.h"
#include "win/user.h"

#define ETDT_DISABLE 0x00000001
#define ETDT_ENABLE 0x00000002
#define ETDT_USETABTEXTURE 0x00000004
#define ETDT_ENABLETAB (ETDT_ENABLE | ETDT_USETABTEXTURE)

BOOL WINAPI IsThemeActive();
// ETDT_ENABLE or ETDT_USETABTEXTURE paints the window's own background in the tab body colour (its
// children keep theirs); ETDT_DISABLE gives the background back. Other flags: E_INVALIDARG.
HRESULT WINAPI EnableThemeDialogTexture(HWND hwnd, DWORD dwFlags);
