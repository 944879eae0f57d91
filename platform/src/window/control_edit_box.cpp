// The multi-line edit control over a plain text edit. The messages count positions as the control's
// text holds them, a line break being "\r\n"; the widget keeps one character for it.
#include "window/control_edit_box.h"

#include "window/control_notify.h"
#include "window/control_text_document.h"
#include "window/window_table.h"

#include <QAbstractTextDocumentLayout>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include <algorithm>

namespace platform::window {
namespace {

// Names of dynamic properties on the widget: each box carries its own limit and quiet flag, and
// they go when it goes.
constexpr const char* kLimit = "platformTextLimit";
constexpr const char* kQuiet = "platformQuietText";  // set while WM_SETTEXT changes the text
constexpr int kDefaultLimit = 32767;

QPlainTextEdit* BoxOf(HWND handle)
{
    WindowObject* window = PeekWindowObject(handle);
    return window ? qobject_cast<QPlainTextEdit*>(window->widget.data()) : nullptr;
}

DWORD StyleOf(HWND handle)
{
    const WindowObject* window = PeekWindowObject(handle);
    return window ? window->style : 0;
}

// The control's position of a widget position, and back.
int ControlPosition(const QString& plain, int at)
{
    // Each break before the position adds one: in "ab\ncd" the widget's 3, just before "c", is the
    // control's 4.
    return at + static_cast<int>(plain.left(at).count(u'\n'));
}

// Walks the text, counting two for a break, and stops before the character that would pass `at`.
// In "ab\ncd" 4 gives 3, while 3, between the "\r" and the "\n", falls back to 2, before the
// break. A position past the end gives the widget's length.
int WidgetPosition(const QString& plain, int at)
{
    int counted = 0, position = 0;
    for (; position < plain.size(); ++position) {
        const int width = plain[position] == u'\n' ? 2 : 1;
        if (counted + width > at)
            break;
        counted += width;
    }
    return position;
}

int ControlLength(const QString& plain)
{
    return ControlPosition(plain, static_cast<int>(plain.size()));
}

// Without a selection the cursor's start and end are equal, so both results are the caret. The
// packed return value keeps 16 bits of each position; the pointers, which may be null, receive
// them whole.
LRESULT Selection(const QPlainTextEdit& box, WPARAM startOut, LPARAM endOut)
{
    const QString plain = box.toPlainText();
    const QTextCursor cursor = box.textCursor();
    const int start = ControlPosition(plain, cursor.selectionStart());
    const int end = ControlPosition(plain, cursor.selectionEnd());
    if (startOut)
        *reinterpret_cast<DWORD*>(startOut) = static_cast<DWORD>(start);
    if (endOut)
        *reinterpret_cast<DWORD*>(endOut) = static_cast<DWORD>(end);
    return MAKELRESULT(start, end);
}

// EM_SETSEL: a negative start only drops the selection; the caret goes to the end given.
void Select(QPlainTextEdit& box, WPARAM start, LPARAM end)
{
    QTextCursor cursor = box.textCursor();
    const int from = static_cast<int>(start);
    if (from < 0) {
        cursor.clearSelection();
        box.setTextCursor(cursor);
        return;
    }
    const QString plain = box.toPlainText();
    const int length = ControlLength(plain);
    // Clamping is done in the control's units, before the conversion: "ab\ncd" has length 6 here,
    // so (0, -1) becomes 0 to 6 and then 0 to 5 in the widget.
    const int to = end < 0 || end > length ? length : static_cast<int>(end);
    // The first call moves caret and anchor together, the second moves only the caret. The order
    // of the ends is kept: a start behind the end given leaves the caret in front of the anchor.
    cursor.setPosition(WidgetPosition(plain, std::min(from, length)));
    cursor.setPosition(WidgetPosition(plain, to), QTextCursor::KeepAnchor);
    box.setTextCursor(cursor);
}

// The lines the text is shown in, a line broken at the edge counting as two.
LRESULT LineCount(const QPlainTextEdit& box)
{
    QTextDocument& document = *box.document();
    auto* layout = qobject_cast<QPlainTextDocumentLayout*>(document.documentLayout());
    LRESULT lines = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // Blocks are laid out on demand, and one not yet laid out has no lines to count. The
        // minimum of one below covers a block that still reports none.
        if (layout)
            layout->ensureBlockLayout(block);
        lines += std::max(block.layout() ? block.layout()->lineCount() : 1, 1);
    }
    return std::max<LRESULT>(lines, 1);
}

// The characters of the keys the dialog took type nothing, and none goes past the text limit.
bool Untyped(HWND handle, const QPlainTextEdit& box, WPARAM character)
{
    // WM_KEYDOWN has already acted on these keys through MultiLineDialogKey, and their characters
    // still arrive here. Enter is let through with ES_WANTRETURN, since there it breaks the line.
    if (EditInDialog(handle) &&
        (character == '\t' || character == 0x1B || (character == '\r' && !(StyleOf(handle) & ES_WANTRETURN))))
        return true;
    // Backspace and other control characters add nothing and pass even at the limit. So does
    // typing over a selection, which replaces text. The length is the control's: with a limit of
    // 6, "ab\ncd" is already full. Only typing is checked here; EM_REPLACESEL and SetEditBoxText
    // do not look at the limit.
    const bool adds = character >= 0x20 || character == '\t' || character == '\r';
    return adds && !box.textCursor().hasSelection() &&
           ControlLength(box.toPlainText()) >= box.property(kLimit).toInt();
}

} // namespace

// A parent counts as a dialog when it has a dialog procedure set. Callers ask this before
// MultiLineDialogKey, which sends dialog messages to the parent without checking.
bool EditInDialog(HWND handle)
{
    const HWND parent = GetParent(handle);
    return parent && GetWindowLongPtrA(parent, DWLP_DLGPROC) != 0;
}

// Does for the edit what the dialog would do with the key, since the edit asks for all keys. True
// means the key is used up and the caller must stop; false leaves it to the default procedure.
bool MultiLineDialogKey(HWND handle, WPARAM key)
{
    const HWND dialog = GetParent(handle);
    switch (key) {
    case VK_TAB:
        // With a last argument of 0, WM_NEXTDLGCTL reads the other as a direction: 1 goes to the
        // previous control, 0 to the next. GetKeyState is negative while Shift is down.
        SendMessageA(dialog, WM_NEXTDLGCTL, GetKeyState(VK_SHIFT) < 0 ? 1 : 0, 0);
        return true;
    case VK_ESCAPE:
        // Posted, so that the handling of this key ends before the dialog gets to close and
        // perhaps destroy the edit.
        PostMessageA(dialog, WM_CLOSE, 0, 0);
        return true;
    case VK_RETURN: {
        if (StyleOf(handle) & ES_WANTRETURN)
            return false;
        const LRESULT defaultId = SendMessageA(dialog, DM_GETDEFID, 0, 0);
        // The low word is a button's id only when the high word is DC_HASDEFID. With no default
        // button Enter is still used up and does nothing.
        if (HIWORD(defaultId) == DC_HASDEFID)
            if (HWND button = GetDlgItem(dialog, LOWORD(defaultId))) {
                // TRUE says that the first argument is a window, not a direction. The focus moves
                // at once; the Enter key is posted and reaches the button after that.
                SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(button), TRUE);
                PostMessageA(button, WM_KEYDOWN, VK_RETURN, 0);
            }
        return true;
    }
    default:
        return false;
    }
}

QWidget* CreateEditBox(WindowObject& window, const CREATESTRUCTA& create, QWidget* parent)
{
    auto* box = new QPlainTextEdit(parent);
    const DWORD style = static_cast<DWORD>(create.style);
    box->setReadOnly(style & ES_READONLY);
    box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    box->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    box->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    box->setHorizontalScrollBarPolicy((style & WS_HSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    if (!(create.dwExStyle & WS_EX_CLIENTEDGE || style & WS_BORDER))
        box->setFrameShape(QFrame::NoFrame);
    box->document()->setDocumentMargin(1);
    box->setTabChangesFocus(false);
    box->setProperty(kLimit, kDefaultLimit);
    const HWND handle = window.handle;
    QObject::connect(box, &QPlainTextEdit::textChanged, [handle] {
        QPlainTextEdit* changed = BoxOf(handle);
        // Both lookups may fail once the window is gone. The quiet flag is read at the moment of
        // the change, which is why SetEditBoxText sets it around the call.
        if (WindowObject* edit = PeekWindowObject(handle); edit && changed && !changed->property(kQuiet).toBool())
            NotifyParent(*edit, EN_CHANGE);
    });
    return box;
}

std::string EditBoxText(const QPlainTextEdit& box)
{
    return AnsiText(box.toPlainText().replace(u'\n', QStringLiteral("\r\n")));
}

// No EN_CHANGE for a multi-line edit's text set with WM_SETTEXT.
void SetEditBoxText(QPlainTextEdit& box, const std::string& text)
{
    // textChanged is emitted inside setPlainText, so the flag has to be set before that call and
    // cleared after it; left set, it would silence the user's typing too.
    box.setProperty(kQuiet, true);
    box.setPlainText(QtText(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    box.setProperty(kQuiet, false);
}

LRESULT EditBoxMessage(HWND handle, QPlainTextEdit& box, UINT message, WPARAM wParam, LPARAM lParam)
{
    // TextDocumentMessage goes first; what it handles ends here with its result, and the switch
    // sees only the rest.
    if (LRESULT result; TextDocumentMessage(box, message, wParam, result))
        return result;
    switch (message) {
    case EM_GETSEL:
        return Selection(box, wParam, lParam);
    case EM_SETSEL:
        Select(box, wParam, lParam);
        return 0;
    case EM_REPLACESEL:
        // Replaces the selection, or inserts at the caret. The quiet flag is not set, so the
        // parent gets EN_CHANGE, unlike with WM_SETTEXT.
        box.insertPlainText(QtText(reinterpret_cast<LPCSTR>(lParam)).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        return 0;
    case EM_LIMITTEXT:
        box.setProperty(kLimit, wParam == 0 || wParam > 0x7FFFFFFE ? 0x7FFFFFFE : static_cast<int>(wParam));
        return 0;
    case EM_GETLIMITTEXT:
        return box.property(kLimit).toInt();
    case EM_SETREADONLY:
        box.setReadOnly(wParam != 0);
        return TRUE;
    case EM_GETLINECOUNT:
        return LineCount(box);
    case WM_CHAR:
        // The number style is tested before the limit, so a refused letter beeps even in a full
        // edit, while a character that Untyped stops is dropped silently.
        if (RefusedByNumberStyle(handle, wParam)) {
            MessageBeep(0);
            return 0;
        }
        if (Untyped(handle, box, wParam))
            return 0;
        return DefWindowProcA(handle, message, wParam, lParam);
    case WM_GETDLGCODE:
        return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS | DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
        if (EditInDialog(handle) && MultiLineDialogKey(handle, wParam))
            return 0;
        return DefWindowProcA(handle, message, wParam, lParam);
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        if (WindowObject* window = PeekWindowObject(handle))
            NotifyParent(*window, message == WM_SETFOCUS ? EN_SETFOCUS : EN_KILLFOCUS);
        return 0;
    default:
        return DefWindowProcA(handle, message, wParam, lParam);
    }
}

} // namespace platform::window
