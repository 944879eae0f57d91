/*
 * Runs a modal confirmation box whose template holds only frame, title and font; the controls are
 * created in code. ConfirmDefaultSet passes the page as creation parameter, the procedure keeps it
 * in DWLP_USER on WM_INITDIALOG, and OnInitDialog then creates the controls and measures the
 * warning. Later commands fetch the page back: the check box resizes the dialog by the measured
 * height, OK and Cancel end it. The page carries all state between messages, so it must outlive
 * the dialog.
 */
#include "ssh2/tallowin/dialogs/ConfirmDefaultSet.h"

#include "ssh2/tallowin/dialogs/DialogTemplates.h"
#include "ssh2/tallowin/support/window/ArrowCursorStatic.h"
#include "ssh2/tallowin/support/window/GdiGuards.h"
#include "ssh2/tallowin/support/window/RichEditText.h"
#include "ssh2/tallowin/support/window/WindowPlacement.h"

#include <cryptopp/cryptlib.h>

#include <richedit.h>
#include <win/icons.h>

namespace {

constexpr char Question[] = "Are you sure you want to set default values?";
constexpr char ResetAllText[] = "Reset settings to defaults in all descendent pages in the hierarchy";
constexpr char Warning[] =
    "{\\r \\b WARNING\\b0: Checking this option will set all descendent pages to their default values. This "
    "means that all entries will be deleted, all events will be reset and all public keys will be lost.";

// Null until WM_INITDIALOG has stored the page; Windows sends a dialog some messages, WM_SETFONT
// among them, before that.
MemberMapEvaluator* PageOf(HWND dialog)
{
    return reinterpret_cast<MemberMapEvaluator*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

HWND CreateControl(HWND dialog, DWORD exStyle, const char* className, const char* text, DWORD style,
                   const RECT& place, WORD id, HFONT font)
{
    const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(dialog, GWLP_HINSTANCE));
    HWND control = CreateWindowExA(exStyle, className, text, WS_CHILD | style, place.left, place.top,
                                   place.right - place.left, place.bottom - place.top, dialog,
                                   reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), instance, nullptr);
    // A window from CreateWindowExA starts with the system font, so each control is given the
    // page's font here.
    if (control)
        SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    return control;
}

RECT At(LONG x, LONG y, LONG width, LONG height)
{
    return RECT{x, y, x + width, y + height};
}

// A button of 55 by 14 dialog units with its left edge given by the rule for its width.
template <class Left>
HWND CreateButton(HWND dialog, const char* text, WORD id, HFONT font, Left left)
{
    // Width and height scale with the dialog's font, while the top of 45 is in pixels.
    const RECT size = MapDialogUnits(dialog, RECT{0, 0, 55, 14});
    return CreateControl(dialog, 0, "BUTTON", text, WS_VISIBLE | WS_TABSTOP, At(left(size.right), 45, size.right,
                         size.bottom), id, font);
}

// Height of the letter A in the font, or 0.
LONG LetterHeight(HWND window, HFONT font)
{
    WindowDC dc(window);
    if (!dc.Get())
        return 0;
    HGDIOBJ previous = SelectObject(dc.Get(), font);
    SIZE extent{};
    GetTextExtentPoint32A(dc.Get(), "A", 1, &extent);
    SelectObject(dc.Get(), previous);
    return extent.cy;
}

void OnInitDialog(HWND dialog, MemberMapEvaluator& page)
{
    page.m_resetDescendants = false;
    RECT client{};
    GetClientRect(dialog, &client);
    const LONG right = client.right;
    HFONT font = page.m_font;
    HWND question = CreateControl(dialog, 0, "STATIC", Question, WS_VISIBLE, At(70, client.top + 17, right - 70, 15),
                                  0, font);
    HWND icon = CreateControl(dialog, 0, "STATIC", "", WS_VISIBLE | SS_ICON, At(11, client.top + 11, 40, 40), 0,
                              font);
    // Both buttons keep 10 pixels from the middle: in a client 360 wide with buttons of 80, OK
    // spans 90 to 170 and Cancel 190 to 270.
    HWND ok = CreateButton(dialog, "OK", IDOK, font, [&](LONG width) { return right / 2 - width - 10; });
    HWND cancel = CreateButton(dialog, "Cancel", IDCANCEL, font, [&](LONG) { return right / 2 + 10; });
    // Created even for a page without sub-pages and then hidden, so the failure check below is the
    // same in both cases.
    HWND resetAll = CreateControl(dialog, 0, "Button", ResetAllText,
                                  WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX | BS_MULTILINE | BS_NOTIFY,
                                  At(client.left + 10, client.bottom - 24, right - 10, 16), ResetDescendantsId, font);
    // Starts without WS_VISIBLE; OnResetAllClicked shows it. The RichEdit20A class exists only
    // once Riched20.dll is loaded, otherwise creation fails and the error below is raised.
    page.m_confirmWarning = CreateControl(dialog, WS_EX_TRANSPARENT, "RichEdit20A", "", ES_READONLY | ES_MULTILINE,
                                          At(client.left + 10, client.bottom - 12, right - 20, 40), 0, font);
    if (!question || !icon || !ok || !cancel || !resetAll || !page.m_confirmWarning)
        throw CryptoPP::OS_Error(CryptoPP::Exception::OTHER_ERROR, "Error creating messagebox content.", "CreateWindow",
                                 static_cast<int>(GetLastError()));
    SendMessageA(icon, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconA(nullptr, IDI_QUESTION)), 0);
    SubclassWindow(page.m_confirmWarning, RefPtr<SubclassHandler>(new ArrowCursorStatic));
    SetRichEditText(page.m_confirmWarning, std::string_view(Warning), SF_RTF);
    // The count depends on font, text and wrapping width, so it is taken after all three are set;
    // OnResetAllClicked keeps the width. Three lines of a 13 pixel font give 13 * 3 + 5 = 44.
    const LRESULT lines = SendMessageA(page.m_confirmWarning, EM_GETLINECOUNT, 0, 0);
    page.m_confirmWarningHeight = static_cast<INT>(LetterHeight(dialog, font) * lines + 5);
    if (!page.HasSubPages())
        ShowWindow(resetAll, SW_HIDE);
    SetWindowTextA(dialog, "Confirm Default Set");
    CenterWindow(dialog, CenterOnParent);
}

// The warning unfolds below the check box while it is checked.
void OnResetAllClicked(HWND dialog, HWND checkBox, MemberMapEvaluator& page)
{
    // BS_AUTOCHECKBOX toggles the box before the click is notified, so this reads the new state.
    page.m_resetDescendants = SendMessageA(checkBox, BM_GETCHECK, 0, 0) == BST_CHECKED;
    const INT height = page.m_confirmWarningHeight;
    RECT frame{};
    GetWindowRect(dialog, &frame);
    // Relative to the present size, so this must run exactly once per toggle; a repeat with the
    // same state would grow or shrink the dialog again.
    const INT change = page.m_resetDescendants ? height : -height;
    SetWindowPos(dialog, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top + change,
                 SWP_NOMOVE | SWP_NOZORDER);
    ShowWindow(page.m_confirmWarning, page.m_resetDescendants ? SW_SHOW : SW_HIDE);
    // Read after the resize, so the warning fills just the strip gained: with a height of 44, a
    // client of 100 becomes 144 and the warning starts at 100.
    RECT client{};
    GetClientRect(dialog, &client);
    SetWindowPos(page.m_confirmWarning, nullptr, client.left + 10, client.bottom - height, client.right - 20, height,
                 SWP_NOZORDER);
}

bool IsAutoCheckBox(HWND window)
{
    // Meaningful for buttons only: SS_ICON has the same low bits as BS_AUTOCHECKBOX, but the icon
    // has no SS_NOTIFY and so sends no commands.
    return (GetWindowLongA(window, GWL_STYLE) & BS_TYPEMASK) == BS_AUTOCHECKBOX;
}

} // namespace

INT_PTR CALLBACK ConfirmDefaultSetProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        if (!lParam)
            throw CryptoPP::InvalidArgument("lParam must point to a MemberMapEvaluator");
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        OnInitDialog(dialog, *reinterpret_cast<MemberMapEvaluator*>(lParam));
        return 0;
    }
    MemberMapEvaluator* page = PageOf(dialog);
    // Code 0 is a click. BS_NOTIFY makes the check box report focus changes too, and letting those
    // through would resize the dialog without a toggle.
    if (!page || message != WM_COMMAND || HIWORD(wParam) != 0)
        return 0;
    HWND source = reinterpret_cast<HWND>(lParam);
    if (source && IsAutoCheckBox(source))
        OnResetAllClicked(dialog, source, *page);
    else if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)
        EndDialog(dialog, LOWORD(wParam));
    return 0;
}

INT_PTR ConfirmDefaultSet(MemberMapEvaluator& page, HINSTANCE instance)
{
    datavect<BYTE> bytes;
    // The ten extra units make room for the check box, which is placed from the bottom edge.
    const WORD height = page.HasSubPages() ? 62 : 52;
    DlgTemplateCreate(bytes, WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_NOFAILCREATE,
                      WS_EX_CONTROLPARENT, 0, 0, 236, height, 0);
    DlgTemplateSetTitle(bytes, widestring(u"EvaluatorsDialog"));
    SetEditorDialogFont(bytes);
    const INT_PTR result = DialogBoxIndirectParamA(instance, reinterpret_cast<LPCDLGTEMPLATEA>(bytes.begin()),
                                                   page.m_hwnd, ConfirmDefaultSetProc,
                                                   reinterpret_cast<LPARAM>(&page));
    // The warning window was destroyed with the dialog, so its handle must not be kept.
    page.m_confirmWarning = nullptr;
    return result;
}
