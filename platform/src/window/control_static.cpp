// The static control: text, etched lines and rectangles, icons.
#include "window/control_notify.h"
#include "window/system_icons.h"
#include "window/window_class.h"
#include "window/window_table.h"

#include <win/window_relations.h>

#include <QFrame>
#include <QLabel>

namespace platform::window {
namespace {

// Shows a static as a QFrame for the two line and box kinds and as a QLabel for the others, while
// the window object keeps the caption as it was set. CreateStatic picks the widget from the style,
// SetStaticText stores the text and passes a version without mnemonic marks to the label, and
// StaticText returns the stored one. StaticProcedure asks the parent for the text colour on every
// paint and answers hit tests by style. StaticClass ties these functions together for the window
// class.
Qt::Alignment AlignmentOf(DWORD kind, DWORD style)
{
    const Qt::Alignment vertical = (style & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop;
    if (kind == SS_CENTER)
        return Qt::AlignHCenter | vertical;
    return (kind == SS_RIGHT ? Qt::AlignRight : Qt::AlignLeft) | vertical;
}

QWidget* CreateStatic(WindowObject&, const CREATESTRUCTA& create, QWidget* parent)
{
    const DWORD style = static_cast<DWORD>(create.style);
    // The kind is a number in the masked low bits, not a set of flags, so it is compared whole.
    const DWORD kind = style & SS_TYPEMASK;
    if (kind == SS_ETCHEDHORZ || kind == SS_BLACKRECT) {
        auto* frame = new QFrame(parent);
        frame->setFrameShape(kind == SS_ETCHEDHORZ ? QFrame::HLine : QFrame::Box);
        frame->setFrameShadow(kind == SS_ETCHEDHORZ ? QFrame::Sunken : QFrame::Plain);
        return frame;
    }
    auto* label = new QLabel(parent);
    label->setAlignment(AlignmentOf(kind, style));
    // Without this, QLabel guesses the format and could interpret a caption containing tags as
    // rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(kind == SS_LEFT || kind == SS_CENTER || kind == SS_RIGHT);
    return label;
}

// Windows marks the mnemonic with '&' ("&&" is one ampersand) unless SS_NOPREFIX is set.
QString ShownText(const std::string& text, DWORD style)
{
    QString shown = QtText(text);
    if (style & SS_NOPREFIX)
        return shown;
    QString plain;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        // The mark is skipped and the next character copied unseen, so "&Save" gives "Save" and "A
        // && B" gives "A & B". An ampersand at the very end has nothing to mark and stays.
        if (shown[i] == u'&' && i + 1 < shown.size())
            ++i;
        plain += shown[i];
    }
    return plain;
}

void SetStaticText(WindowObject& window, const std::string& text)
{
    // Stored with its ampersands, and also when the widget is a frame that shows no text.
    window.text = text;
    if (auto* label = qobject_cast<QLabel*>(window.widget.data()))
        label->setText(ShownText(text, window.style));
}

std::string StaticText(const WindowObject& window)
{
    return window.text;
}

// A label draws its text in the colour its parent gives the context it passes with WM_CTLCOLORSTATIC
// each time it paints.
void TakeTextColour(HWND handle)
{
    WindowObject* window = PeekWindowObject(handle);
    auto* label = window ? qobject_cast<QLabel*>(window->widget.data()) : nullptr;
    const HWND parent = GetParent(handle);
    if (!label || !parent)
        return;
    HDC dc = GetDC(handle);
    // The parent's handler sets the colour on this context, so it must be read back before the
    // context is released. The brush the message returns is not used.
    SendMessageA(parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(handle));
    const COLORREF text = GetTextColor(dc);
    ReleaseDC(handle, dc);
    const QColor colour(GetRValue(text), GetGValue(text), GetBValue(text));
    QPalette palette = label->palette();
    // Setting a palette causes another repaint, so an unchanged colour must stop here or each
    // paint would lead to the next.
    if (palette.color(QPalette::Active, QPalette::WindowText) == colour)
        return;
    // The disabled group is left out, so a disabled label keeps its own colour.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::WindowText, colour);
    label->setPalette(palette);
}

LRESULT CALLBACK StaticProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        // The colour is fetched before the default handling of the paint.
        TakeTextColour(handle);
        return DefWindowProcA(handle, message, wParam, lParam);
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_NCHITTEST:  // only a static that notifies takes the pointer
        // HTTRANSPARENT passes the pointer on to the window beneath.
        return (GetWindowLongA(handle, GWL_STYLE) & SS_NOTIFY) ? DefWindowProcA(handle, message, wParam, lParam)
                                                               : HTTRANSPARENT;
    case STM_SETICON:
    case STM_GETICON:
        return StaticIconMessage(handle, message, wParam);
    default:
        return DefWindowProcA(handle, message, wParam, lParam);
    }
}

} // namespace

const WindowClass& StaticClass()
{
    // Built on the first call; later calls return the same object.
    static const WindowClass label{"Static", 0x0082, StaticProcedure, 0, CreateStatic, StaticText, SetStaticText};
    return label;
}

} // namespace platform::window
