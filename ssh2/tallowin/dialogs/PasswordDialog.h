// The password dialog of a password member: a new password typed twice into secret edits, or none.
// The stored password is never shown; the typed texts stay encrypted in the edits and reach the
// member as bytes of its code page in a buffer overwritten when freed.
#pragma once

#include "ssh2/tallowin/evaluator/PasswordEvaluator.h"

#include <windows.h>

// Item ids of the dialog.
enum PasswordDialogItem : WORD {
    PasswordEditId = 111,
    ConfirmEditId = 112,
    PasswordOkId = 113,
    PasswordCancelId = 114,
    PasswordClearId = 115,
};

// Runs the dialog modally over owner, titled with the member's caption. 1 (OK): the member holds the
// new password, or none when both fields were empty; the caller marks the settings modified. 2
// (Cancel, Escape, the close box): the member is unchanged, unless Clear, which discards the stored
// password at once, was pressed. -1: the dialog could not be created. A failure of the member while it stores the password is raised here after the dialog
// has closed (CryptBlockError, IrreversiblePasswordError); a window failure while the dialog opens
// raises CryptoPP::OS_Error "GetDlgItem call failed".
INT_PTR RunPasswordDialog(PasswordEvaluator& member, HINSTANCE instance, HWND owner);

// The dialog procedure; its creation parameter is the dialog's state, which refers to the member.
INT_PTR CALLBACK PasswordDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
