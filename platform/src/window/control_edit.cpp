// The edit control over a line edit, or a plain text edit (control_edit_box.cpp) for a read-only
// multi-line edit, whose lines break at its edge. Positions count UTF-16 units of the text.
#include "window/control_edit_box.h"
#include "window/control_edit_line.h"
#include "window/control_notify.h"
#include "window/window_class.h"
#include "window/window_input.h"
#include "window/window_table.h"

#include "codec/Utf16.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace platform::window {
namespace {

// Null when the window is gone or its widget is not a line edit; callers must check.
QLineEdit* LineOf(HWND handle)
{
    WindowObject* window = PeekWindowObject(handle);
    return window ? qobject_cast<QLineEdit*>(window->widget.data()) : nullptr;
}

// The edit of an editable combo box is the combo's own line edit.
QLineEdit* LineToUse(WindowObject& window, QWidget* parent)
{
    auto* combo = qobject_cast<QComboBox*>(parent);
    // The combo's line edit is adopted only while no other window holds it; a further edit created
    // under the same combo gets a line edit of its own.
    if (combo && combo->lineEdit() && !WindowOfWidget(combo->lineEdit())) {
        window.adoptedWidget = true;
        return combo->lineEdit();
    }
    return new EditLine(parent);
}

QWidget* CreateEdit(WindowObject& window, const CREATESTRUCTA& create, QWidget* parent)
{
    const DWORD style = static_cast<DWORD>(create.style);
    // The widget is picked once, from the creation style. EM_SETREADONLY later changes only the
    // widget's flag, so a box stays a box and a line edit stays a line edit.
    if ((style & ES_MULTILINE) && (style & ES_READONLY) && !(style & ES_AUTOHSCROLL) && !qobject_cast<QComboBox*>(parent))
        return CreateEditBox(window, create, parent);
    QLineEdit* line = LineToUse(window, parent);
    if (style & ES_PASSWORD)
        line->setEchoMode(QLineEdit::Password);
    line->setReadOnly(style & ES_READONLY);
    // ES_RIGHT is tested first and wins when ES_CENTER is set too.
    line->setAlignment((style & ES_RIGHT) ? Qt::AlignRight : (style & ES_CENTER) ? Qt::AlignHCenter : Qt::AlignLeft);
    line->setFrame(create.dwExStyle & WS_EX_CLIENTEDGE || style & WS_BORDER);
    // The handler keeps the handle, not the WindowObject, and looks the window up at each change,
    // so a change that comes after the window has left the table notifies nobody.
    const HWND handle = window.handle;
    QObject::connect(line, &QLineEdit::textChanged, [handle] {
        if (WindowObject* edit = PeekWindowObject(handle))
            NotifyParent(*edit, EN_CHANGE);
    });
    return line;
}

std::string EditText(const WindowObject& window)
{
    if (auto* box = qobject_cast<QPlainTextEdit*>(window.widget.data()))
        return EditBoxText(*box);
    auto* line = qobject_cast<QLineEdit*>(window.widget.data());
    return line ? AnsiText(line->text()) : std::string();
}

void SetEditText(WindowObject& window, const std::string& text)
{
    // The two kinds differ in what the parent hears: a line edit whose text really changes emits
    // textChanged and so sends EN_CHANGE, while SetEditBoxText keeps the box quiet.
    if (auto* box = qobject_cast<QPlainTextEdit*>(window.widget.data()))
        SetEditBoxText(*box, text);
    else if (auto* line = qobject_cast<QLineEdit*>(window.widget.data()))
        line->setText(QtText(text));
}

// With nothing selected, both ends are the caret's position. Either out pointer may be null. The
// return value has room for 16 bits of each end, so longer texts need the pointers: a selection
// from 1 to 4 returns 0x00040001.
LRESULT Selection(QLineEdit& line, WPARAM startOut, LPARAM endOut)
{
    const int start = line.hasSelectedText() ? line.selectionStart() : line.cursorPosition();
    const int end = line.hasSelectedText() ? line.selectionEnd() : start;
    if (startOut)
        *reinterpret_cast<DWORD*>(startOut) = static_cast<DWORD>(start);
    if (endOut)
        *reinterpret_cast<DWORD*>(endOut) = static_cast<DWORD>(end);
    return MAKELRESULT(start, end);
}

// Puts the two ends in order and within the text before selecting. In a text of 10, (2, -1)
// selects 2 to 10, (8, 3) selects 3 to 8, and (20, 30) becomes an empty selection at 10. A start
// that is negative as an int only drops the selection and leaves the caret alone.
void Select(QLineEdit& line, WPARAM start, LPARAM end)
{
    const int length = static_cast<int>(line.text().size());
    const int from = static_cast<int>(start);
    if (from < 0) {
        line.deselect();
        return;
    }
    const int to = end < 0 || end > length ? length : static_cast<int>(end);
    const int first = std::min(std::min(from, to), length);
    const int last = std::min(std::max(from, to), length);
    // The caret is moved first because equal ends make no selection, and then this call alone
    // places it.
    line.setCursorPosition(last);
    if (first != last)
        line.setSelection(first, last - first);
    else
        line.deselect();
}

// Control characters and 0x7F pass, so that keys such as Backspace still work; surrogates are
// above '9' and are refused.
bool IsRefusedByNumberStyle(char16_t unit)
{
    return unit >= 0x20 && unit != 0x7F && (unit < u'0' || unit > u'9');
}

// ES_NUMBER (read at each character, so a style set later counts) keeps printable non-digits out, with
// a beep for each; the others are typed.
void TypeChars(WindowObject& window, const std::u16string& typed)
{
    if (!(window.style & ES_NUMBER)) {
        DeliverTyped(window, typed);
        return;
    }
    std::u16string kept;
    for (std::size_t at = 0; at < typed.size(); ++at) {
        if (!IsRefusedByNumberStyle(typed[at])) {
            kept += typed[at];
            continue;
        }
        MessageBeep(0);
        // A character outside the basic plane is two units; skipping the low one gives one beep
        // for it, not two. So "1", such a character and "2" keep "12" with a single beep.
        if (codec::IsHighSurrogate(typed[at]) && at + 1 < typed.size() && codec::IsLowSurrogate(typed[at + 1]))
            ++at;
    }
    DeliverTyped(window, kept);
}

// A multi-line edit made editable or with ES_AUTOHSCROLL is a line edit: its text stays on one line.
bool IsMultiLine(HWND handle)
{
    const WindowObject* window = PeekWindowObject(handle);
    return window && (window->style & ES_MULTILINE);
}

// A box hands every message to EditBoxMessage, a line edit is served by the switch below, and a
// window with neither widget gets the default procedure. The widget is looked up anew for each
// message, so nothing is held between calls.
LRESULT CALLBACK EditProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowObject* window = PeekWindowObject(handle);
    if (auto* box = window ? qobject_cast<QPlainTextEdit*>(window->widget.data()) : nullptr)
        return EditBoxMessage(handle, *box, message, wParam, lParam);
    QLineEdit* line = LineOf(handle);
    if (!line)
        return DefWindowProcA(handle, message, wParam, lParam);
    switch (message) {
    case EM_GETSEL:
        return Selection(*line, wParam, lParam);
    case EM_SETSEL:
        Select(*line, wParam, lParam);
        return 0;
    case EM_REPLACESEL:
        // insert replaces the selected text, or adds at the caret when nothing is selected.
        line->insert(QtText(reinterpret_cast<LPCSTR>(lParam)));
        return 0;
    case EM_LIMITTEXT:
        // Zero and values above 0x7FFFFFFE both mean the largest limit, which also keeps the cast
        // to int from turning negative.
        line->setMaxLength(wParam == 0 || wParam > 0x7FFFFFFE ? 0x7FFFFFFE : static_cast<int>(wParam));
        return 0;
    case EM_GETLIMITTEXT:
        return line->maxLength();
    case EM_SETREADONLY:
        line->setReadOnly(wParam != 0);
        return TRUE;
    case EM_GETMODIFY:
        return line->isModified() ? TRUE : FALSE;
    case EM_SETMODIFY:
        line->setModified(wParam != 0);
        return 0;
    case EM_GETLINECOUNT:
        // A line edit has one line whatever ES_MULTILINE says.
        return 1;
    case EM_CANUNDO:
        return line->isUndoAvailable() ? TRUE : FALSE;
    case EM_UNDO:
    case WM_UNDO:
        line->undo();
        return TRUE;
    case WM_CUT:
        line->cut();
        return 0;
    case WM_COPY:
        line->copy();
        return 0;
    case WM_PASTE:
        line->paste();
        return 0;
    case WM_CLEAR:
        line->del();
        return 0;
    case WM_CHAR:
        if (WindowObject* window = PeekWindowObject(handle))
            TypeChars(*window, CompletedChars(*window, wParam));
        return 0;
    case WM_GETDLGCODE:
        // DLGC_WANTALLKEYS makes a dialog pass Tab, Enter and Escape on to the edit. WM_KEYDOWN
        // below then has to do the dialog's work for them through MultiLineDialogKey.
        return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS | (IsMultiLine(handle) ? DLGC_WANTALLKEYS : 0);
    case WM_KEYDOWN:
        if (IsMultiLine(handle) && EditInDialog(handle) && MultiLineDialogKey(handle, wParam))
            return 0;
        return DefWindowProcA(handle, message, wParam, lParam);
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        if (window)
            NotifyParent(*window, message == WM_SETFOCUS ? EN_SETFOCUS : EN_KILLFOCUS);
        return 0;
    default:
        return DefWindowProcA(handle, message, wParam, lParam);
    }
}

} // namespace

// The test of IsRefusedByNumberStyle for one WM_CHAR value, with the style read at the time of the
// call; the box's WM_CHAR uses it. With ES_NUMBER set, '7' and Backspace (0x08) pass and 'a' is
// refused; without the style, or without a window, nothing is.
bool RefusedByNumberStyle(HWND handle, WPARAM character)
{
    const WindowObject* window = PeekWindowObject(handle);
    return window && (window->style & ES_NUMBER) && character >= 0x20 && character != 0x7F &&
           (character < '0' || character > '9');
}

const WindowClass& EditClass()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const WindowClass edit{"Edit", 0x0081, EditProcedure, 0, CreateEdit, EditText, SetEditText};
    return edit;
}

} // namespace platform::window
