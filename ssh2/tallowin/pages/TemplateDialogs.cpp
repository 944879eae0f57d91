/*
 * Builds dialog items by window class name and creates modeless dialogs from templates serialized
 * in memory, turning a failed creation into an exception so callers never receive a null window.
 */
#include "ssh2/tallowin/pages/TemplateDialogs.h"

#include "ssh2/tallowin/pages/WindowErrors.h"

DialogItem TemplateItem(const char* className, const char* text, DWORD style, DWORD exStyle, WORD x, WORD y,
                        WORD width, WORD height, WORD id)
{
    DialogItem item = PlacedTemplateItem(text, style, exStyle, x, y, width, height, id);
    item.className = AnsiWide(className);
    return item;
}

HWND CreateTemplateDialog(HINSTANCE instance, DialogTemplate& dialog, HWND parent, DLGPROC procedure,
                          LPARAM parameter)
{
    // The buffer needs to live only until the creation call returns; WM_INITDIALOG has reached the
    // procedure by then.
    const std::vector<BYTE> bytes = TemplateBytes(dialog);
    HWND window = CreateDialogIndirectParamA(instance, reinterpret_cast<LPCDLGTEMPLATEA>(bytes.data()), parent,
                                             procedure, parameter);
    if (!window)
        RaiseWindowError("CreateDialogIndirectParam call failed", "CreateDialogIndirectParam");
    return window;
}
