/*
 * Builds dialog templates in memory and runs them modally. Header and item builders fill in
 * structures from ANSI texts, the caller adds the items to the template, and RunTemplateDialog
 * serializes the result and hands it to Windows. SetEditorDialogFont gives templates built
 * directly as bytes the same font.
 */
#include "ssh2/tallowin/dialogs/DialogTemplates.h"

#include "ssh2/tallowin/support/CodePageText.h"

#include <cstring>

namespace {

widestring AnsiToWide(const char* text)
{
    // Converted in the system's ANSI code page; the length leaves out the terminating zero.
    const std::u16string wide = BytesToWide(text, static_cast<DWORD>(std::strlen(text)), CP_ACP);
    return widestring(wide.data(), static_cast<DWORD>(wide.size()));
}

} // namespace

const char* DialogFontFace()
{
    OSVERSIONINFOA version{};
    // GetVersionExA fails unless the size is set first, and a failure here falls back to the older
    // face name.
    version.dwOSVersionInfoSize = sizeof version;
    const bool nt5 = GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT &&
                     version.dwMajorVersion >= 5;
    return nt5 ? "MS Shell Dlg 2" : "MS Shell Dlg";
}

DialogTemplate EditorDialogTemplate(DWORD style, DWORD exStyle, WORD x, WORD y, WORD width, WORD height,
                                    const std::string& title)
{
    DialogTemplate dialog;
    dialog.style = style;
    dialog.exStyle = exStyle;
    dialog.x = x;
    dialog.y = y;
    dialog.width = width;
    dialog.height = height;
    dialog.title = AnsiToWide(title.c_str());
    dialog.SetFontSize(8);
    dialog.SetFontName(AnsiToWide(DialogFontFace()));
    return dialog;
}

void SetEditorDialogFont(datavect<BYTE>& bytes)
{
    DlgTemplateSetFont(bytes, 8, AnsiToWide(DialogFontFace()));
}

DialogItem PlacedTemplateItem(const char* text, DWORD style, DWORD exStyle, WORD x, WORD y, WORD width, WORD height,
                              WORD id)
{
    DialogItem item;
    item.style = style;
    item.exStyle = exStyle;
    item.x = x;
    item.y = y;
    item.width = width;
    item.height = height;
    item.id = id;
    item.text = AnsiToWide(text);
    return item;
}

DialogItem TemplateAtomItem(WORD classAtom, const char* text, DWORD style, WORD x, WORD y, WORD width, WORD height,
                            WORD id)
{
    DialogItem item = PlacedTemplateItem(text, style, 0, x, y, width, height, id);
    // Selects the class by ordinal instead of by name, which PlacedTemplateItem leaves open.
    item.classIsName = false;
    item.classOrdinal = classAtom;
    return item;
}

std::vector<BYTE> TemplateBytes(DialogTemplate& dialog)
{
    dialog.UpdateItemCount();
    return dialog.Serialize();
}

INT_PTR RunTemplateDialog(HINSTANCE instance, DialogTemplate& dialog, HWND owner, DLGPROC procedure,
                          LPARAM parameter)
{
    // Must live until the call below returns, which for a modal dialog is after it has closed.
    const std::vector<BYTE> bytes = TemplateBytes(dialog);
    return DialogBoxIndirectParamA(instance, reinterpret_cast<LPCDLGTEMPLATEA>(bytes.data()), owner, procedure,
                                   parameter);
}
