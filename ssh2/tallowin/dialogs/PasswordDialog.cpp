/*
 * Asks for a password twice in a modal dialog and stores it in the evaluator, or discards the
 * stored one. RunPasswordDialog keeps the state on its stack and passes it through the creation
 * parameter to DWLP_USER, where each later message finds it. Every edit change compares the two
 * fields and enables the buttons to match; OK relies on that comparison when it stores only the
 * first field. A failure while storing travels back in the state and is raised after the modal
 * loop.
 */
#include "ssh2/tallowin/dialogs/PasswordDialog.h"

#include "foundation/TextScratch.h"
#include "ssh2/tallowin/dialogs/DialogTemplates.h"
#include "ssh2/tallowin/support/CodePageText.h"
#include "ssh2/tallowin/support/window/SecureEdit.h"
#include "ssh2/tallowin/support/window/WindowPlacement.h"

#include <cryptopp/cryptlib.h>

#include <exception>
#include <new>

namespace {

constexpr WORD ButtonAtom = 0x0080;
constexpr WORD EditAtom = 0x0081;
constexpr WORD StaticAtom = 0x0082;

// What the dialog keeps while it is open (DWL_USER).
struct PasswordDialogState {
    // Not owned; it must outlive the dialog.
    PasswordEvaluator* member = nullptr;
    HWND ok = nullptr;
    HWND cancel = nullptr;
    HWND clear = nullptr;
    HWND password = nullptr;
    HWND confirm = nullptr;
    std::exception_ptr failure;  // the member's failure while storing, raised once the dialog is gone
};

DialogTemplate BuildTemplate(const PasswordEvaluator& member)
{
    // WS_VISIBLE is left out; the modal call shows the window after WM_INITDIALOG, when both edits
    // already have their handlers.
    DialogTemplate dialog = EditorDialogTemplate(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                                 WS_EX_TOOLWINDOW, 0, 0, 195, 110, std::string(member.m_title));
    const DWORD shown = WS_CHILD | WS_VISIBLE;
    // The order of the items is the tab order: password, confirmation, OK, Cancel, Clear.
    dialog.items = {
        TemplateAtomItem(StaticAtom, "Password:", shown | SS_RIGHT, 5, 39, 63, 14, 0),
        TemplateAtomItem(StaticAtom, "Confirm Password:", shown | SS_RIGHT, 5, 59, 63, 14, 0),
        TemplateAtomItem(StaticAtom,
                         "If an empty password is supplied, any password currently set will be discarded.", shown,
                         5, 5, 185, 18, 0),
        TemplateAtomItem(EditAtom, "", shown | WS_BORDER | WS_TABSTOP, 75, 35, 110, 14, PasswordEditId),
        TemplateAtomItem(EditAtom, "", shown | WS_BORDER | WS_TABSTOP, 75, 55, 110, 14, ConfirmEditId),
        TemplateAtomItem(ButtonAtom, "OK", shown | WS_DISABLED | WS_TABSTOP | BS_DEFPUSHBUTTON, 10, 89, 55, 14,
                         PasswordOkId),
        TemplateAtomItem(ButtonAtom, "Cancel", shown | WS_TABSTOP, 70, 89, 55, 14, PasswordCancelId),
        TemplateAtomItem(ButtonAtom, "Clear", shown | WS_TABSTOP, 130, 89, 55, 14, PasswordClearId),
    };
    return dialog;
}

HWND RequiredItem(HWND dialog, int id)
{
    HWND item = GetDlgItem(dialog, id);
    if (!item)
        throw CryptoPP::OS_Error(CryptoPP::Exception::OTHER_ERROR, "GetDlgItem call failed", "GetDlgItem",
                                 static_cast<int>(GetLastError()));
    return item;
}

// A secret edit with keys of its own, starting empty. Without its handler the field would hold the
// typed text in clear, so a failure to attach it raises.
HWND AttachSecretEdit(HWND dialog, int id)
{
    HWND edit = RequiredItem(dialog, id);
    auto* secure = new SecureEdit;
    // Held from the start, so the handler is released if one of the steps below throws.
    RefPtr<SubclassHandler> handler(secure);
    secure->mask = '*';
    ErrorInfo errors;
    // Keys come before the subclassing, so the handler never receives input without them.
    if (!secure->GenerateKeys(errors))
        throw CryptoPP::Exception(CryptoPP::Exception::OTHER_ERROR, "SecureEdit key generation failed");
    if (!SubclassWindow(edit, handler))
        throw CryptoPP::OS_Error(CryptoPP::Exception::OTHER_ERROR, "SubclassWindow call failed", "SubclassWindow",
                                 static_cast<int>(GetLastError()));
    KeyedCryptBlock empty;
    SecureEdit_SetFromCryptBlock(edit, &empty);
    return edit;
}

void OnInitDialog(HWND dialog, PasswordDialogState& state)
{
    state.ok = RequiredItem(dialog, PasswordOkId);
    state.cancel = RequiredItem(dialog, PasswordCancelId);
    state.clear = RequiredItem(dialog, PasswordClearId);
    state.password = AttachSecretEdit(dialog, PasswordEditId);
    state.confirm = AttachSecretEdit(dialog, ConfirmEditId);
    CenterWindow(dialog, CenterOnWorkArea);
    SetFocus(state.password);
}

// OK exactly while both texts are equal (two empty fields are); Clear while either holds text, and
// with both empty the focus moves to OK.
void UpdateControlStates(const PasswordDialogState& state)
{
    // DWLP_USER is set before OnInitDialog runs, so an EN_CHANGE sent while the edits are being
    // attached would arrive here with a handle still null.
    if (!state.password || !state.confirm)
        return;
    ScratchText<widestring> first, second;
    SecureEdit_GetText(state.password, &first.text);
    SecureEdit_GetText(state.confirm, &second.text);
    // With "abc" in both fields OK and Clear are enabled; with "abc" and an empty field only Clear
    // is; with both empty only OK is.
    EnableWindow(state.ok, first.text == second.text);
    const bool bothEmpty = first.text.empty() && second.text.empty();
    EnableWindow(state.clear, !bothEmpty);
    // Clear may hold the focus when it is disabled, and a disabled window takes no keys, so the
    // focus has to move. OK was enabled just above.
    if (bothEmpty)
        SetFocus(state.ok);
}

// Empty fields discard the stored password; otherwise the password edit's text, in the member's code
// page, becomes the password. OK is enabled only while the two texts are equal.
void StorePassword(const PasswordDialogState& state)
{
    PasswordEvaluator& member = *state.member;
    if (SecureEdit_IsEmpty(state.password) || SecureEdit_IsEmpty(state.confirm)) {
        member.SetDefaults(true);
        return;
    }
    ScratchText<widestring> text;
    SecureEdit_GetText(state.password, &text.text);
    datavect<char> bytes;
    // Converted before the member is touched, so a failure leaves the old password in place. The
    // byte count can differ from the character count: "é" is one byte in code page 1252 and two in
    // UTF-8.
    if (WideToSecretBytes(text.text, member.CodePage(), bytes) != 0)
        throw std::bad_alloc();
    member.SetPlaintext(reinterpret_cast<const BYTE*>(bytes.begin()), bytes.size());
}

INT_PTR OnCommand(HWND dialog, PasswordDialogState& state, WPARAM wParam, HWND source)
{
    // Escape and the close box arrive as IDCANCEL, so the handle alone would not do. The buttons
    // lack BS_NOTIFY, so a command from one of them is a click.
    if (source == state.cancel || wParam == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
    } else if (source == state.ok) {
        // StorePassword reads only the first field and depends on the equality that the enabled
        // state stands for.
        if (!IsWindowEnabled(state.ok))
            return 0;
        try {
            StorePassword(state);
            EndDialog(dialog, IDOK);
        } catch (...) {
            // The modal loop of Windows lies between here and RunPasswordDialog, so the exception
            // is kept instead of thrown through it. The IDCANCEL only closes the dialog; the
            // caller gets the exception, not this result.
            state.failure = std::current_exception();
            EndDialog(dialog, IDCANCEL);
        }
    } else if (source == state.clear) {
        // The stored password goes at once, also when the dialog is then cancelled.
        state.member->SetDefaults(true);
        SecureEdit::Clear(state.password);
        SecureEdit::Clear(state.confirm);
        // Leaves OK enabled and focused and Clear disabled; the dialog stays open for a new
        // password.
        UpdateControlStates(state);
    } else if (HIWORD(wParam) == EN_CHANGE) {
        UpdateControlStates(state);
    }
    return 0;
}

} // namespace

INT_PTR CALLBACK PasswordDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* state = reinterpret_cast<PasswordDialogState*>(GetWindowLongPtrA(dialog, DWLP_USER));
    if (message == WM_INITDIALOG) {
        if (!lParam)
            throw CryptoPP::InvalidArgument("lParam must point to a PasswordEvaluator");
        // The parameter is the PasswordDialogState of RunPasswordDialog, not the evaluator itself.
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        OnInitDialog(dialog, *reinterpret_cast<PasswordDialogState*>(lParam));
        // Zero keeps the focus that OnInitDialog has set; a nonzero result would let Windows
        // choose the control.
        return 0;
    }
    if (!state)
        return 0;
    if (message == WM_COMMAND)
        return OnCommand(dialog, *state, wParam, reinterpret_cast<HWND>(lParam));
    return 0;
}

INT_PTR RunPasswordDialog(PasswordEvaluator& member, HINSTANCE instance, HWND owner)
{
    DialogTemplate dialog = BuildTemplate(member);
    PasswordDialogState state;
    state.member = &member;
    const INT_PTR result =
        RunTemplateDialog(instance, dialog, owner, PasswordDialogProc, reinterpret_cast<LPARAM>(&state));
    // Checked before the result is returned, since a failed store also ends with IDCANCEL and
    // would look like a cancelled dialog.
    if (state.failure)
        std::rethrow_exception(state.failure);
    return result;
}
