// The system icons: LoadIconA with a null instance and an IDI_ identifier gives a shared icon, which
// a static control of style SS_ICON shows after STM_SETICON. The program carries no icon resources.
#pragma once

#include "win/user.h"

#define IDI_APPLICATION MAKEINTRESOURCEA(32512)
#define IDI_HAND MAKEINTRESOURCEA(32513)
#define IDI_QUESTION MAKEINTRESOURCEA(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCEA(32515)
#define IDI_ASTERISK MAKEINTRESOURCEA(32516)
#define IDI_ERROR IDI_HAND
#define IDI_WARNING IDI_EXCLAMATION
#define IDI_INFORMATION IDI_ASTERISK

#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L

// A shared system icon (never destroyed); null with ERROR_RESOURCE_NAME_NOT_FOUND for an instance or
// a name the layer does not have.
HICON WINAPI LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName);
// STM_SETICON (wParam: the icon, or null to remove it) on such a static answers the previous icon;
// STM_GETICON the present one.
