// The rich edit control over a text edit: its class, its widget and the message table of its window
// procedure. The parts of the procedure live beside it (control_richedit_widget.h).
#include "window/control_richedit_widget.h"

#include "window/control_text_document.h"
#include "window/window_class.h"
#include "window/window_input.h"
#include "window/window_table.h"

#include <QTextDocument>

#include <algorithm>

namespace platform::window {

RichEditWidget::RichEditWidget(HWND handle, DWORD style, QWidget* parent)
    : QTextEdit(parent), handle(handle), multiLine(style & ES_MULTILINE), background(GetSysColor(COLOR_WINDOW))
{
    // Keeps pasted and dropped content to plain text. Formats set through the window messages are
    // not affected.
    setAcceptRichText(false);
    document()->setDocumentMargin(1);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(!(style & WS_VSCROLL)          ? Qt::ScrollBarAlwaysOff
                               : (style & ES_DISABLENOSCROLL) ? Qt::ScrollBarAlwaysOn
                                                              : Qt::ScrollBarAsNeeded);
    // FixedPixelWidth wraps at an explicitly set width and not at the widget's edge, so a resize
    // has to bring that width up to date.
    setLineWrapMode(multiLine ? QTextEdit::FixedPixelWidth : QTextEdit::NoWrap);
    setReadOnly(style & ES_READONLY);
    // The flag is read at each change, so switching detection on or off needs no new connection.
    // Showing links sets extra selections only, which leave the document alone, so the handler
    // does not trigger itself.
    QObject::connect(document(), &QTextDocument::contentsChanged, this, [this] {
        if (detectLinks)
            DetectLinks(*this);
    });
}

int RichEditWidget::Length() const
{
    // The document counts its final paragraph separator as a character, and that one is present
    // even without text: "abc" counts 4 and gives 3, an empty document counts 1 and gives 0.
    return document()->characterCount() - 1;
}

void RichEditWidget::resizeEvent(QResizeEvent* event)
{
    // The base class handles the new size first, so that SyncLayout works on a widget that has
    // already been resized.
    QTextEdit::resizeEvent(event);
    SyncLayout(*this);
}

// Null both for a handle without a window object and for a window whose widget is absent or of
// another type, so the result must be checked before use.
RichEditWidget* RichEditOf(HWND handle)
{
    WindowObject* window = PeekWindowObject(handle);
    return window ? dynamic_cast<RichEditWidget*>(window->widget.data()) : nullptr;
}

namespace {

QWidget* CreateRichEdit(WindowObject& window, const CREATESTRUCTA& create, QWidget* parent)
{
    const DWORD style = static_cast<DWORD>(create.style);
    auto* edit = new RichEditWidget(window.handle, style, parent);
    // Either extended edge style or the plain border style gives the same sunken one-pixel panel.
    const bool framed = (create.dwExStyle & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE)) || (style & WS_BORDER);
    edit->setFrameStyle(framed ? QFrame::Panel | QFrame::Sunken : QFrame::NoFrame);
    edit->setLineWidth(1);
    return edit;
}

bool IsLinkMouseMessage(UINT message)
{
    switch (message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
        return true;
    default:
        return false;
    }
}

// A limit of 0 is the default of 64K characters; -1 (all bits) and other large limits are the largest.
int TextLimit(DWORD requested)
{
    constexpr DWORD kLargest = 0x7FFFFFFE;
    // The comparison is made on the unsigned value, so 0xFFFFFFFF becomes 0x7FFFFFFE; casting
    // first would turn it into -1.
    return requested == 0 ? 65536 : static_cast<int>(std::min(requested, kLargest));
}

LRESULT DialogCode(const WindowObject& window, const RichEditWidget& edit)
{
    LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    // Claiming the message keeps a dialog from using Enter for its default button. Both styles are
    // needed: a single-line control leaves Enter to the dialog even with ES_WANTRETURN.
    if (edit.multiLine && (window.style & ES_WANTRETURN))
        code |= DLGC_WANTMESSAGE;
    return code;
}

LRESULT RichEditMessage(WindowObject& window, RichEditWidget& edit, UINT message, WPARAM wParam, LPARAM lParam)
{
    // TextDocumentMessage sees each message before the table below, so a message it takes never
    // reaches a case here. The result is read only when it returns true, which is why it starts
    // without a value.
    if (LRESULT result; TextDocumentMessage(edit, message, wParam, result))
        return result;
    switch (message) {
    case WM_SETTEXT:
        // A null text pointer clears the control just as an empty string does.
        return ReplaceAllText(edit, lParam ? reinterpret_cast<LPCSTR>(lParam) : "") ? TRUE : FALSE;
    case EM_STREAMIN:
        return StreamIn(edit, wParam, reinterpret_cast<EDITSTREAM*>(lParam));
    case EM_REPLACESEL:
        return ReplaceSelection(edit, reinterpret_cast<LPCSTR>(lParam));
    case EM_GETTEXTRANGE:
        return TextRange(edit, reinterpret_cast<TEXTRANGEA*>(lParam));
    case EM_EXGETSEL:
        return GetSelection(edit, reinterpret_cast<CHARRANGE*>(lParam));
    case EM_EXSETSEL: {
        const auto* range = reinterpret_cast<const CHARRANGE*>(lParam);
        return range ? SetSelection(edit, range->cpMin, range->cpMax) : 0;
    }
    case EM_GETSEL:
        return GetEditSelection(edit, wParam, lParam);
    case EM_SETSEL:
        // The casts to LONG restore the sign on 64-bit builds: a wParam or lParam of 0xFFFFFFFF
        // reaches SetSelection as -1.
        SetSelection(edit, static_cast<LONG>(wParam), static_cast<LONG>(lParam));
        return 0;
    case EM_EXLIMITTEXT:
    case EM_LIMITTEXT:
        // The two messages carry the limit in different parameters: EM_EXLIMITTEXT in lParam,
        // EM_LIMITTEXT in wParam.
        edit.textLimit = TextLimit(message == EM_EXLIMITTEXT ? static_cast<DWORD>(lParam) : static_cast<DWORD>(wParam));
        return 0;
    case EM_GETLIMITTEXT:
        return edit.textLimit;
    case EM_SETCHARFORMAT:
        return SetCharFormat(edit, wParam, reinterpret_cast<const CHARFORMATA*>(lParam));
    case EM_GETCHARFORMAT:
        return GetCharFormat(edit, wParam, reinterpret_cast<CHARFORMATA*>(lParam));
    case EM_SETBKGNDCOLOR:
        return SetBackground(edit, wParam, lParam);
    case EM_SETEVENTMASK: {
        // The old mask is saved before it is overwritten because it is the message's answer, with
        // which a caller can put it back later.
        const DWORD previous = edit.eventMask;
        edit.eventMask = static_cast<DWORD>(lParam);
        return previous;
    }
    case EM_GETEVENTMASK:
        return edit.eventMask;
    case EM_AUTOURLDETECT:
        return SetLinkDetection(edit, wParam);
    case EM_GETAUTOURLDETECT:
        return edit.detectLinks ? TRUE : FALSE;
    case EM_GETLINECOUNT:
        return LineCount(edit);
    case EM_GETFIRSTVISIBLELINE:
        return FirstVisibleLine(edit);
    case EM_LINESCROLL:
        return ScrollLines(edit, lParam);
    case WM_VSCROLL:
        return VerticalScroll(edit, wParam);
    case EM_SCROLLCARET:
        return ScrollCaret(edit);
    case EM_SHOWSCROLLBAR:
        return SetScrollBarShown(window, edit, wParam, lParam);
    case EM_SETRECT:
    case EM_SETRECTNP:
        return SetFormatRect(edit, reinterpret_cast<const RECT*>(lParam));
    case EM_GETRECT:
        return GetFormatRect(edit, reinterpret_cast<RECT*>(lParam));
    case EM_POSFROMCHAR:
        return PositionOfCharacter(edit, reinterpret_cast<POINTL*>(wParam), lParam);
    case EM_SETREADONLY:
        edit.setReadOnly(wParam != 0);
        // The style bit follows the widget's state, so that code reading the window's style sees
        // the same read-only setting as the widget has.
        window.style = wParam ? window.style | ES_READONLY : window.style & ~ES_READONLY;
        return TRUE;
    case WM_GETDLGCODE:
        return DialogCode(window, edit);
    case WM_MOUSEWHEEL:
        return ScrollAreaWheel(window, wParam, lParam);
    case WM_SETCURSOR:
        // Away from a link the default procedure chooses the cursor.
        return SetLinkCursor(edit, wParam, lParam) ? TRUE : DefWindowProcA(window.handle, message, wParam, lParam);
    default:
        // These messages carry client coordinates in lParam, as the hit test needs. When the
        // parent answers non-zero the message ends here and its default handling does not run.
        if (IsLinkMouseMessage(message) &&
            LinkTakenByParent(edit, message, wParam, lParam, QPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))))
            return 0;
        return DefWindowProcA(window.handle, message, wParam, lParam);
    }
}

LRESULT CALLBACK RichEditProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowObject* window = PeekWindowObject(handle);
    RichEditWidget* edit = RichEditOf(handle);
    // Without a window object or a rich edit widget there is no state to act on, so the message
    // gets the default handling.
    if (!window || !edit)
        return DefWindowProcA(handle, message, wParam, lParam);
    return RichEditMessage(*window, *edit, message, wParam, lParam);
}

} // namespace

const WindowClass& RichEditClass()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for every caller.
    static const WindowClass richEdit{RICHEDIT_CLASSA, 0, RichEditProcedure, 0, CreateRichEdit, RichEditText,
                                      SetRichEditWindowText};
    return richEdit;
}

} // namespace platform::window
