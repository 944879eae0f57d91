// The system cursors as toolkit cursor shapes. A cursor is set on the widget of the window under the
// pointer; the widget's own cursor is kept aside the first time and shown again by the default
// WM_SETCURSOR handling.
#include "window/window_pointer.h"
#include "window/window_table.h"

#include "kernel/fail.h"

#include <win/window_relations.h>

#include <QAbstractScrollArea>
#include <QCursor>
#include <QVariant>
#include <QWidget>

namespace platform::window {
namespace {

// An HCURSOR is the address of an entry in the table below, so nothing is allocated or freed and
// the same cursor gives the same handle each time.
struct SystemCursor {
    WORD id;
    Qt::CursorShape shape;
};

// The first entry is the starting cursor and the fallback for shapes not listed. Each shape occurs
// once, which lets HandleOfShape find its handle.
const SystemCursor kCursors[] = {
    {32512, Qt::ArrowCursor},     {32513, Qt::IBeamCursor},      {32514, Qt::WaitCursor},
    {32515, Qt::CrossCursor},     {32516, Qt::UpArrowCursor},    {32642, Qt::SizeFDiagCursor},
    {32643, Qt::SizeBDiagCursor}, {32644, Qt::SizeHorCursor},    {32645, Qt::SizeVerCursor},
    {32646, Qt::SizeAllCursor},   {32648, Qt::ForbiddenCursor},  {32649, Qt::PointingHandCursor},
    {32650, Qt::BusyCursor},      {32651, Qt::WhatsThisCursor},
};

// The widget's own cursor shape before the first SetCursor, -1 when it showed its parent's.
constexpr const char* kOwnCursor = "platformOwnCursor";

HCURSOR HandleOf(const SystemCursor& cursor)
{
    return reinterpret_cast<HCURSOR>(const_cast<SystemCursor*>(&cursor));
}

const SystemCursor* CursorOf(HCURSOR handle)
{
    // Compares addresses without dereferencing the handle; null and unknown handles both give
    // null, and SetCursor tells them apart.
    for (const SystemCursor& cursor : kCursors)
        if (HandleOf(cursor) == handle)
            return &cursor;
    return nullptr;
}

HCURSOR HandleOfShape(Qt::CursorShape shape)
{
    for (const SystemCursor& cursor : kCursors)
        if (cursor.shape == shape)
            return HandleOf(cursor);
    return HandleOf(kCursors[0]);
}

HCURSOR g_current = HandleOf(kCursors[0]);

// The widget that shows the cursor over the window's client area.
QWidget* CursorWidget(const WindowObject& window)
{
    // In a scroll area the pointer is over the viewport, a widget with a cursor of its own.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(window.widget.data()))
        return area->viewport();
    return window.widget.data();
}

void KeepOwnCursor(QWidget& widget)
{
    // Only the first call records; a later one would take the shape set by SetCursor for the
    // widget's own. Real shapes start at 0, which leaves -1 free.
    if (!widget.property(kOwnCursor).isValid())
        widget.setProperty(kOwnCursor, widget.testAttribute(Qt::WA_SetCursor) ? static_cast<int>(widget.cursor().shape()) : -1);
}

void ShowOwnCursor(QWidget& widget)
{
    const QVariant own = widget.property(kOwnCursor);
    if (own.isValid() && own.toInt() < 0)
        widget.unsetCursor();
    else if (own.isValid())
        widget.setCursor(static_cast<Qt::CursorShape>(own.toInt()));
    // Read after the change, when cursor() gives the parent's shape for a widget without its own,
    // so GetCursor agrees with what is shown.
    g_current = HandleOfShape(widget.cursor().shape());
}

} // namespace

LRESULT DefaultSetCursor(WindowObject& window, WPARAM wParam, LPARAM lParam)
{
    // The parent is asked first, and a nonzero answer ends the handling here.
    if ((window.style & WS_CHILD) && window.parent && SendMessageA(window.parent, WM_SETCURSOR, wParam, lParam))
        return TRUE;
    if (LOWORD(lParam) == HTBOTTOMRIGHT) {
        SetCursor(LoadCursorA(nullptr, IDC_SIZENWSE));
        return TRUE;
    }
    if (LOWORD(lParam) != HTCLIENT)
        return FALSE;
    // wParam is the window under the pointer. When a parent answers for its child by default, this
    // picks the child's widget, not the parent's.
    const WindowObject* under = PeekWindowObject(reinterpret_cast<HWND>(wParam));
    QWidget* widget = CursorWidget(under ? *under : window);
    if (!widget)
        return FALSE;
    ShowOwnCursor(*widget);
    return TRUE;
}

} // namespace platform::window

using namespace platform::window;

HCURSOR WINAPI LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName)
{
    if (hInstance)
        return platform::Fail(ERROR_NOT_SUPPORTED, HCURSOR{nullptr});
    if (!IS_INTRESOURCE(lpCursorName))
        return platform::Fail(ERROR_INVALID_PARAMETER, HCURSOR{nullptr});
    const auto id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(lpCursorName));
    for (const SystemCursor& cursor : kCursors)
        if (cursor.id == id)
            return HandleOf(cursor);
    return platform::Fail(ERROR_INVALID_PARAMETER, HCURSOR{nullptr});
}

HCURSOR WINAPI SetCursor(HCURSOR hCursor)
{
    const SystemCursor* cursor = CursorOf(hCursor);
    // Null is allowed and hides the cursor; an unknown handle fails before anything has changed.
    if (hCursor && !cursor)
        return platform::Fail(ERROR_INVALID_PARAMETER, HCURSOR{nullptr});
    const HCURSOR previous = g_current;
    g_current = hCursor;
    const WindowObject* window = PeekWindowObject(PointerWindow());
    if (QWidget* widget = window ? CursorWidget(*window) : nullptr) {
        // Has to come before setCursor, which would overwrite the shape to be kept.
        KeepOwnCursor(*widget);
        widget->setCursor(cursor ? cursor->shape : Qt::BlankCursor);
    }
    return previous;
}

HCURSOR WINAPI GetCursor()
{
    return g_current;
}
