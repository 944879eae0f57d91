/*
 * Carries a member's own window from its template to its end. A template is built, given items and
 * serialised to bytes, which KeepWindowTemplates stores in the member; RunOwnWindow later runs the
 * first of them modally. The member travels as the creation parameter to OwnWindowProc, which
 * keeps it in the dialog and forwards size, notify and command messages to it. The root window
 * supplies owner, instance and flags, and lookups fall back to a default when there is none. The
 * remaining helpers create, measure and place windows and convert texts between code pages.
 */
#include "ssh2/tallowin/ownwindows/OwnWindowFrame.h"

#include "ssh2/tallowin/codec/OwnWindowEvaluator.h"
#include "ssh2/tallowin/pages/RootWindow.h"
#include "ssh2/tallowin/pages/TemplateDialogs.h"
#include "ssh2/tallowin/pages/WindowErrors.h"
#include "ssh2/tallowin/support/CodePageText.h"
#include "ssh2/tallowin/support/window/DecorativeControls.h"
#include "ssh2/tallowin/support/window/WindowPlacement.h"

#include <win/window_relations.h>

#include <cryptopp/cryptlib.h>

RootWindow* OwnerRoot(const Evaluator& member)
{
    return RootWindowOf(member);
}

HWND OwnerWindow(const Evaluator& member)
{
    RootWindow* root = OwnerRoot(member);
    return root ? root->m_window : nullptr;
}

HINSTANCE OwnerInstance(const Evaluator& member)
{
    RootWindow* root = OwnerRoot(member);
    return root ? root->m_instance : nullptr;
}

void MarkRootModified(const Evaluator& member)
{
    if (RootWindow* root = OwnerRoot(member))
        root->MarkModified();
}

bool RootEnabled(const Evaluator& member)
{
    RootWindow* root = OwnerRoot(member);
    return !root || root->m_enabled != 0;
}

bool RootOffersBalloons(const Evaluator& member)
{
    RootWindow* root = OwnerRoot(member);
    return root && root->m_balloonsAvailable != 0;
}

DialogTemplate OwnWindowTemplate(DWORD style, WORD width, WORD height, WORD pointSize, const char* face,
                                 const cpstring& caption)
{
    DialogTemplate dialog;
    dialog.style = style;
    dialog.width = width;
    dialog.height = height;
    dialog.title = AnsiWide(std::string(caption).c_str());
    dialog.SetFontSize(pointSize);
    dialog.SetFontName(AnsiWide(face));
    return dialog;
}

void AddTemplateItem(DialogTemplate& dialog, const char* className, const char* text, DWORD style, DWORD exStyle,
                     WORD x, WORD y, WORD width, WORD height, WORD id)
{
    dialog.items.push_back(TemplateItem(className, text, style, exStyle, x, y, width, height, id));
}

std::vector<BYTE> SerializeTemplate(DialogTemplate& dialog)
{
    // The count must match the items added since the template was made, so it is brought up to
    // date right before the bytes are written.
    dialog.UpdateItemCount();
    return dialog.Serialize();
}

void KeepWindowTemplates(OwnWindowEvaluator& member, const cpstring& caption, const cpstring& path, Evaluator* parent,
                         std::vector<std::vector<BYTE>> templates)
{
    member.m_title.assign(caption);
    member.m_subtitle.assign(path);
    member.m_parent = parent;
    // The order of the templates matters: RunOwnWindow takes the first, and further dialogs pick
    // theirs by index.
    member.m_windowTemplates = std::move(templates);
}

// KeepWindowTemplates must have stored at least one template before, because front() is taken
// without a check.
INT_PTR RunOwnWindow(OwnWindowEvaluator& member, DLGPROC procedure, void (*closed)(const Evaluator& member))
{
    // The destructor does the cleanup, so it runs on a normal return and also when
    // RunTemplateModal raises. The closed callback runs first, while m_hwnd still has its value.
    struct Closed {
        OwnWindowEvaluator& member;
        void (*forget)(const Evaluator&);
        ~Closed()
        {
            forget(member);
            member.m_hwnd = nullptr;
        }
    } guard{member, closed};
    // The cast to Evaluator* comes before the conversion to an integer because OwnWindowProc
    // converts back to exactly that type, and a base class pointer may have a different address.
    return RunTemplateModal(OwnerInstance(member), member.m_windowTemplates.front(), OwnerWindow(member), procedure,
                            reinterpret_cast<LPARAM>(static_cast<Evaluator*>(&member)));
}

INT_PTR RunTemplateModal(HINSTANCE instance, const std::vector<BYTE>& bytes, HWND owner, DLGPROC procedure,
                         LPARAM parameter)
{
    const INT_PTR result =
        DialogBoxIndirectParamA(instance, reinterpret_cast<LPCDLGTEMPLATEA>(bytes.data()), owner, procedure, parameter);
    // Since -1 stands for failure, a dialog procedure must not end its dialog with that value.
    if (result == -1)
        RaiseWindowError("DialogBoxIndirect call failed", "DialogBoxIndirectParam");
    return result;
}

HFONT RequireWindowFont(HWND window)
{
    // A window that was never given a font answers null, as it draws with the system font, and
    // that counts as an error here.
    auto font = reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0));
    if (!font)
        RaiseWindowError("WM_GETFONT message returned invalid font handle", "WM_GETFONT");
    return font;
}

HWND CreateChild(HWND parent, HINSTANCE instance, const char* className, const char* text, DWORD style, int x, int y,
                 int width, int height, WORD id)
{
    // For a child window the menu parameter carries the control id, hence the cast.
    HWND child = CreateWindowExA(0, className, text, style, x, y, width, height, parent,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    if (!child)
        RaiseWindowError("CreateWindow call failed", "CreateWindow");
    return child;
}

HWND CreateSizeGrip(HWND window, HINSTANCE instance)
{
    HWND grip = CreateChild(window, instance, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 15, 15, 0);
    SubclassWindow(grip, RefPtr<SubclassHandler>(new SizeGrip));
    return grip;
}

INT_PTR OwnWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, const char* missingMember,
                      void (*init)(Evaluator& member, HWND window))
{
    if (message == WM_INITDIALOG) {
        if (!lParam)
            throw CryptoPP::InvalidArgument(missingMember);
        // Stored before init runs, so that messages caused by init, such as a resize, already
        // reach the member.
        SetWindowLongPtrA(window, DWLP_USER, lParam);
        init(*reinterpret_cast<Evaluator*>(lParam), window);
        // FALSE keeps the dialog manager from setting the default focus, so a focus chosen in init
        // stays.
        return FALSE;
    }
    auto* member = reinterpret_cast<Evaluator*>(GetWindowLongPtrA(window, DWLP_USER));
    if (!member)
        return FALSE;
    switch (message) {
    case WM_SIZE:
        // A size of 0 by 0, as reported when the window is minimised, is not passed on, so no
        // layout is computed for it.
        if (lParam != 0)
            member->Resize(LOWORD(lParam), HIWORD(lParam));
        return FALSE;
    case WM_NOTIFY:
        // A dialog procedure's return value only says that the message was handled; the actual
        // answer has to be placed in DWLP_MSGRESULT.
        SetWindowLongPtrA(window, DWLP_MSGRESULT, member->OnNotify(window, wParam, reinterpret_cast<NMHDR*>(lParam)));
        return TRUE;
    case WM_COMMAND:
        return member->OnCommand(window, wParam, lParam);
    case WM_NCHITTEST:
        return AnswerSizingCorner(window, lParam);
    default:
        return FALSE;
    }
}

void InsertColumn(HWND listView, int index, const char* title, int format, int width)
{
    LVCOLUMNA column{};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
    column.fmt = format;
    column.cx = width;
    // The structure wants a writable pointer because it also serves for reading columns; inserting
    // only reads the text.
    column.pszText = const_cast<LPSTR>(title);
    ListView_InsertColumn(listView, index, &column);
}

bool AnswerSizingCorner(HWND window, LPARAM point)
{
    RECT frame{};
    if (!::GetWindowRect(window, &frame))
        return false;
    // Screen coordinates can be negative on a monitor left of or above the primary one. The cast
    // to short keeps the sign: 0xFFF6 becomes -10, not 65526.
    const LONG x = static_cast<short>(LOWORD(point));
    const LONG y = static_cast<short>(HIWORD(point));
    // With the frame's corner at 500, 400, the point 485, 390 is 15 and 10 pixels away and counts;
    // 485, 370 is 30 above the bottom and does not.
    if (frame.right - x >= 20 || frame.bottom - y >= 20)
        return false;
    SetWindowLongPtrA(window, DWLP_MSGRESULT, HTBOTTOMRIGHT);
    return true;
}

void SizeToWorkArea(HWND window, int widthPercent, int heightPercent)
{
    SIZE area{};
    if (!GetWorkAreaSize(area))
        area = SIZE{800, 500};
    // The division comes first and drops the remainder: a height of 1080 at 70 percent gives 10 *
    // 70 = 700, not 756.
    SetWindowPos(window, nullptr, 0, 0, area.cx / 100 * widthPercent, area.cy / 100 * heightPercent,
                 SWP_NOMOVE | SWP_NOZORDER);
    // Centring depends on the window's size, so it must follow the resize.
    CenterWindow(window, CenterOnWorkArea);
}

bool SizeWindowInDialogUnits(HWND dialog, HWND window, int width, int height)
{
    // Dialog units depend on the dialog's font, so the dialog itself has to do the mapping. As the
    // rectangle starts at 0, 0, its right and bottom are the width and height.
    const RECT pixels = MapDialogUnits(dialog, RECT{0, 0, width, height});
    return SetWindowPos(window, nullptr, 0, 0, pixels.right, pixels.bottom, SWP_NOMOVE | SWP_NOZORDER) != 0;
}

std::string WindowTextOf(HWND window)
{
    return std::string(GetWindowTextAsString(window));
}

std::string Utf8ToAnsi(const std::string& text)
{
    // The text passes through UTF-16, and characters that the ANSI code page lacks do not survive,
    // so converting back with AnsiToUtf8 need not give the same bytes.
    return WideAnsi(BytesToWide(text.data(), static_cast<DWORD>(text.size()), CP_UTF8));
}

std::string AnsiToUtf8(const std::string& text)
{
    return WideToStdString(BytesToWideAnsi(text), CP_UTF8);
}
