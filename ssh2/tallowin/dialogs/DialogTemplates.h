// In-memory templates of the editor's dialogs: the dialog font of the system, the header and items
// built from ANSI texts.
#pragma once

#include "ssh2/tallowin/support/window/DialogTemplate.h"

#include <windows.h>

#include <string>
#include <vector>

// "MS Shell Dlg 2" on Windows NT 5.0 and later, else "MS Shell Dlg".
const char* DialogFontFace();

// A header with the dialog font at 8 points (DS_SETFONT), no items.
DialogTemplate EditorDialogTemplate(DWORD style, DWORD exStyle, WORD x, WORD y, WORD width, WORD height,
                                    const std::string& title);

// The dialog font at 8 points for a template of the byte builder (DlgTemplateSetFont).
void SetEditorDialogFont(datavect<BYTE>& bytes);

// An item with its text, style, place and id; its class is still to be set.
DialogItem PlacedTemplateItem(const char* text, DWORD style, DWORD exStyle, WORD x, WORD y, WORD width, WORD height,
                              WORD id);

// An item of a predefined class (0x0080 button, 0x0081 edit, 0x0082 static).
DialogItem TemplateAtomItem(WORD classAtom, const char* text, DWORD style, WORD x, WORD y, WORD width, WORD height,
                            WORD id);

// The template's bytes, its item count brought up to date first.
std::vector<BYTE> TemplateBytes(DialogTemplate& dialog);

// Runs the template modally (DialogBoxIndirectParamA); -1 when the dialog could not be created.
INT_PTR RunTemplateDialog(HINSTANCE instance, DialogTemplate& dialog, HWND owner, DLGPROC procedure,
                          LPARAM parameter);
