// The in-memory templates of the editor's windows and pages (headers with the dialog font from
// dialogs/DialogTemplates.h), their items, and their modeless creation.
#pragma once

#include "ssh2/tallowin/dialogs/DialogTemplates.h"
#include "ssh2/tallowin/support/window/DialogTemplate.h"

#include <windows.h>

DialogItem TemplateItem(const char* className, const char* text, DWORD style, DWORD exStyle, WORD x, WORD y,
                        WORD width, WORD height, WORD id);
// CreateDialogIndirectParamA of the template; raises "CreateDialogIndirectParam call failed".
HWND CreateTemplateDialog(HINSTANCE instance, DialogTemplate& dialog, HWND parent, DLGPROC procedure,
                          LPARAM parameter);
