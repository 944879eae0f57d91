// What an edit control backed by a text document (a plain text edit or a rich text edit) answers alike.
#pragma once

#include <windows.h>

#include <QTextCursor>
#include <QTextDocument>

namespace platform::window {

// The modified flag, undo and the clipboard messages: whether `edit` answered `message`, with its
// result in `result`.
template <class TextEdit>
bool TextDocumentMessage(TextEdit& edit, UINT message, WPARAM wParam, LRESULT& result)
{
    result = 0;
    switch (message) {
    case EM_GETMODIFY:
        result = edit.document()->isModified() ? TRUE : FALSE;
        return true;
    case EM_SETMODIFY:
        edit.document()->setModified(wParam != 0);
        return true;
    case EM_CANUNDO:
        result = edit.document()->isUndoAvailable() ? TRUE : FALSE;
        return true;
    case EM_UNDO:
    case WM_UNDO:
        edit.undo();
        result = TRUE;
        return true;
    case WM_CUT:
        edit.cut();
        return true;
    case WM_COPY:
        edit.copy();
        return true;
    case WM_PASTE:
        edit.paste();
        return true;
    case WM_CLEAR:
        edit.textCursor().removeSelectedText();
        return true;
    default:
        return false;
    }
}

} // namespace platform::window
