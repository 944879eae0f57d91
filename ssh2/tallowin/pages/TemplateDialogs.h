// The in-memory templates of the editor's windows and pages, and their modeless creation.
#pragma once

#include "ssh2/tallowin/support/window/DialogTemplate.h"

#include <windows.h>

// A template with the editor's dialog font (8 point).
DialogTemplate EditorDialogTemplate(DWORD style, DWORD exStyle, WORD x, WORD y, WORD width, WORD height,
                                    const char* title);
DialogItem TemplateItem(const char* className, const char* text, DWORD style, DWORD exStyle, WORD x, WORD y,
                        WORD width, WORD height, WORD id);
// CreateDialogIndirectParamA of the template; raises "CreateDialogIndirectParam call failed".
HWND CreateTemplateDialog(HINSTANCE instance, DialogTemplate& dialog, HWND parent, DLGPROC procedure,
                          LPARAM parameter);
