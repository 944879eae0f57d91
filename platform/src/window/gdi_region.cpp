// Regions and the clip region of contexts. A context keeps its clip in device units.
#include "window/gdi_dc.h"

#include "window/window_paint.h"
#include "window/window_table.h"

#include "kernel/fail.h"

namespace platform::window {
namespace {

// Builds, combines and queries region objects, and narrows or reports the clip of a device
// context. Region handles are resolved through the shared object table, and the work is done on
// the QRegion inside. The clip is an optional value in the context's state: unset means that only
// the visible area limits drawing, while a set but empty one shuts everything out. Rectangles
// passed by the program are moved by the context's shift on the way in and back on the way out.
// Most results name the kind of region: empty, one rectangle, or several.
int KindOf(const QRegion& region)
{
    return region.isEmpty() ? NULLREGION : region.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

RECT RectOf(const QRect& rect)
{
    // QRect::right() is the last pixel inside, while RECT holds the edge past it, so the edges
    // come from the width and height: left 0 and width 10 give right 10, not 9.
    return RECT{rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

// Where the context may draw in device units before its clip region: the painted area of a window that
// paints, else its whole surface.
QRegion VisibleArea(const DeviceContext& context)
{
    if (context.target == DeviceContext::Target::Window) {
        const WindowObject* window = PeekWindowObject(context.window);
        // The painted area applies only while this very widget is being painted; a context used
        // outside its paint falls through to the whole surface.
        if (window && window->widget && PaintingWidget() == window->widget.data())
            return QRegion(PaintingRect());
    }
    return QRegion(SurfaceOf(context));
}

} // namespace
} // namespace platform::window

using namespace platform::window;

HRGN WINAPI CreateRectRgn(int x1, int y1, int x2, int y2)
{
    GdiObject region;
    region.type = OBJ_REGION;
    // Corners may come in either order, and the far edges are exclusive. (10, 0, 4, 5) becomes
    // pixels 4 to 9 by 0 to 4, which is 6 wide and 5 high. Equal edges give an empty region.
    region.region = QRegion(QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2) - 1, std::max(y1, y2) - 1)));
    return static_cast<HRGN>(AddGdiObject(std::move(region)));
}

HRGN WINAPI CreateRectRgnIndirect(const RECT* lprect)
{
    if (!lprect)
        return platform::Fail(ERROR_INVALID_PARAMETER, HRGN{nullptr});
    return CreateRectRgn(lprect->left, lprect->top, lprect->right, lprect->bottom);
}

int WINAPI CombineRgn(HRGN hrgnDst, HRGN hrgnSrc1, HRGN hrgnSrc2, int iMode)
{
    GdiObject* target = FindGdiObject(hrgnDst, OBJ_REGION);
    GdiObject* first = FindGdiObject(hrgnSrc1, OBJ_REGION);
    // RGN_COPY ignores the second source, so the first stands in for it and a null hrgnSrc2 passes
    // the check below.
    GdiObject* second = iMode == RGN_COPY ? first : FindGdiObject(hrgnSrc2, OBJ_REGION);
    if (!target || !first || !second)
        return platform::Fail(ERROR_INVALID_HANDLE, ERROR);
    // Each operation yields a new region before the assignment, so the target may also be one of
    // the sources. The target must already exist, and an unknown mode leaves it as it was.
    switch (iMode) {
    case RGN_AND:
        target->region = first->region.intersected(second->region);
        break;
    case RGN_OR:
        target->region = first->region.united(second->region);
        break;
    case RGN_XOR:
        target->region = first->region.xored(second->region);
        break;
    case RGN_DIFF:
        target->region = first->region.subtracted(second->region);
        break;
    case RGN_COPY:
        target->region = first->region;
        break;
    default:
        return platform::Fail(ERROR_INVALID_PARAMETER, ERROR);
    }
    return KindOf(target->region);
}

BOOL WINAPI PtInRegion(HRGN hrgn, int x, int y)
{
    GdiObject* region = FindGdiObject(hrgn, OBJ_REGION);
    return region && region->region.contains(QPoint(x, y)) ? TRUE : FALSE;
}

int WINAPI GetRgnBox(HRGN hrgn, LPRECT lprc)
{
    GdiObject* region = FindGdiObject(hrgn, OBJ_REGION);
    // A bad handle and a null rectangle share one error code here, unlike in CombineRgn.
    if (!region || !lprc)
        return platform::Fail(ERROR_INVALID_PARAMETER, ERROR);
    *lprc = region->region.isEmpty() ? RECT{} : RectOf(region->region.boundingRect());
    return KindOf(region->region);
}

int WINAPI SelectClipRgn(HDC hdc, HRGN hrgn)
{
    DeviceContext* context = FindDeviceContext(hdc);
    if (!context)
        return platform::Fail(ERROR_INVALID_HANDLE, ERROR);
    // A null handle removes the clip, whereas an empty region would block all drawing.
    if (!hrgn) {
        context->state.clip.reset();
        return SIMPLEREGION;
    }
    GdiObject* region = FindGdiObject(hrgn, OBJ_REGION);
    if (!region)
        return platform::Fail(ERROR_INVALID_HANDLE, ERROR);
    // The clip takes the region's value, so the program may change or delete the region
    // afterwards. No shift is added, because the region is taken to be in device units already.
    context->state.clip = region->region;
    return KindOf(region->region);
}

int WINAPI IntersectClipRect(HDC hdc, int left, int top, int right, int bottom)
{
    DeviceContext* context = FindDeviceContext(hdc);
    if (!context)
        return platform::Fail(ERROR_INVALID_HANDLE, ERROR);
    const QRegion area(QRect(QPoint(left, top) + context->Shift(), QSize(right - left, bottom - top)));
    // Without a clip the visible area is the starting point, so the result is a fixed region from
    // then on. Later calls can only shrink it, until SelectClipRgn replaces or removes it.
    const QRegion current = context->state.clip ? *context->state.clip : VisibleArea(*context);
    context->state.clip = current.intersected(area);
    return KindOf(*context->state.clip);
}

int WINAPI GetClipBox(HDC hdc, LPRECT lprect)
{
    DeviceContext* context = FindDeviceContext(hdc);
    if (!context || !lprect)
        return platform::Fail(ERROR_INVALID_PARAMETER, ERROR);
    QRegion visible = VisibleArea(*context);
    if (context->state.clip)
        visible = visible.intersected(*context->state.clip);
    // Moved back by the shift, so the program gets the box in the coordinates it draws with. With
    // a shift of (5, 5), a device box starting at (5, 5) is reported from (0, 0).
    const QRect box = visible.boundingRect().translated(-context->Shift());
    *lprect = visible.isEmpty() ? RECT{} : RectOf(box);
    // Describes the visible region and not the box, so a clip of several rectangles still answers
    // COMPLEXREGION.
    return KindOf(visible);
}

BOOL WINAPI FillRgn(HDC hdc, HRGN hrgn, HBRUSH hbr)
{
    DeviceContext* context = FindDeviceContext(hdc);
    GdiObject* region = FindGdiObject(hrgn, OBJ_REGION);
    // All three handles are checked before a painter is opened, so a bad one fails without
    // touching the surface.
    if (!context || !region || !FindGdiObject(hbr, OBJ_BRUSH))
        return platform::Fail(ERROR_INVALID_HANDLE);
    DcPainter painter(*context);
    // A context that cannot be painted on now is no error: nothing is drawn and the call still
    // succeeds.
    if (painter.IsActive())
        for (const QRect& rect : region->region)
            painter.Painter().fillRect(rect, painter.Brush(hbr));
    return TRUE;
}
