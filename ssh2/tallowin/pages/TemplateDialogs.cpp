#include "ssh2/tallowin/pages/TemplateDialogs.h"

#include "ssh2/tallowin/pages/WindowErrors.h"

DialogItem TemplateItem(const char* className, const char* text, DWORD style, DWORD exStyle, WORD x, WORD y,
                        WORD width, WORD height, WORD id)
{
    DialogItem item;
    item.style = style;
    item.exStyle = exStyle;
    item.x = x;
    item.y = y;
    item.width = width;
    item.height = height;
    item.id = id;
    item.className = AnsiWide(className);
    item.text = AnsiWide(text);
    return item;
}

HWND CreateTemplateDialog(HINSTANCE instance, DialogTemplate& dialog, HWND parent, DLGPROC procedure,
                          LPARAM parameter)
{
    dialog.UpdateItemCount();
    const std::vector<BYTE> bytes = dialog.Serialize();
    HWND window = CreateDialogIndirectParamA(instance, reinterpret_cast<LPCDLGTEMPLATEA>(bytes.data()), parent,
                                             procedure, parameter);
    if (!window)
        RaiseWindowError("CreateDialogIndirectParam call failed", "CreateDialogIndirectParam");
    return window;
}
