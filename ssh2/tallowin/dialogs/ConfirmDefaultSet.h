// The Confirm Default Set dialog of a record page: asks before the page is reset to its defaults
// and, for a record with sub-pages, whether every descendent page is reset too. It only asks: the
// choice goes to the page's m_resetDescendants and the reset is the caller's.
#pragma once

#include "ssh2/tallowin/evaluator/MemberMapEvaluator.h"

#include <windows.h>

constexpr WORD ResetDescendantsId = 1000;

// Runs the dialog modally over page.m_hwnd in page.m_font: 1 OK, 2 Cancel (also Escape and the close
// box), or what DialogBoxIndirectParamA gives when the dialog cannot be created. m_resetDescendants
// starts false and follows the check box, which a record without sub-pages does not show;
// m_confirmWarning names the warning window while the dialog is open. Raises CryptoPP::OS_Error
// "Error creating messagebox content." when a control cannot be created.
INT_PTR ConfirmDefaultSet(MemberMapEvaluator& page, HINSTANCE instance);

// The dialog procedure; the page's evaluator is the creation parameter, kept in DWL_USER.
INT_PTR CALLBACK ConfirmDefaultSetProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
