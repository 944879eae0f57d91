// Shapes, lines, pixels and block transfers. Rectangles exclude their right and bottom edges, lines
// their end point, as in GDI.
#include "window/gdi_dc.h"

#include "kernel/fail.h"

namespace platform::window {
namespace {

// A brush handle, or a system colour index plus one as FillRect takes it.
HGDIOBJ BrushOrSystemColour(HBRUSH brush)
{
    const auto value = reinterpret_cast<ULONG_PTR>(brush);
    // Small values are indexes plus one: COLOR_WINDOW + 1 is 6 and asks for the brush of index 5.
    // Null and values above the range pass through unchanged as handles.
    if (value > 0 && value <= COLOR_HOTLIGHT + 1)
        return GetSysColorBrush(static_cast<int>(value - 1));
    return brush;
}

QRect QtRect(int left, int top, int right, int bottom)
{
    // Built from a width and height so that right and bottom stay excluded: left 10 and right 20
    // cover pixels 10 to 19.
    return QRect(left, top, right - left, bottom - top);
}

// An unknown context or brush is a failure, while an empty area or a context without a surface
// counts as success with nothing drawn. FillRect and FrameRect turn this result into 1 or 0.
bool FillWith(HDC hdc, const QRect& area, HGDIOBJ brush)
{
    DeviceContext* context = FindDeviceContext(hdc);
    if (!context)
        return platform::Fail(ERROR_INVALID_HANDLE, false);
    if (!FindGdiObject(brush, OBJ_BRUSH))
        return platform::Fail(ERROR_INVALID_HANDLE, false);
    DcPainter painter(*context);
    if (painter.IsActive() && area.isValid())
        painter.Painter().fillRect(area, painter.Brush(brush));
    return true;
}

// Outline with the pen and inside with the brush, as Rectangle and RoundRect draw.
BOOL Shape(HDC hdc, const QRect& box, int cornerWidth, int cornerHeight)
{
    DeviceContext* context = FindDeviceContext(hdc);
    if (!context)
        return platform::Fail(ERROR_INVALID_HANDLE);
    DcPainter painter(*context);
    // Nothing to draw on, or an empty box, is still success, as in FillWith.
    if (!painter.IsActive() || box.width() <= 0 || box.height() <= 0)
        return TRUE;
    painter.UseRop2();
    QPainter& paint = painter.Painter();
    paint.setPen(painter.Pen());
    paint.setBrush(painter.Brush(context->state.brush));
    // With a one-pixel pen, drawRect covers one pixel more than the rectangle's width and height.
    // A box from 0 to 10 therefore shrinks to width 9, and its outline fills pixels 0 to 9.
    const QRect inner = box.adjusted(0, 0, -1, -1);
    // The corner sizes are full ellipse diameters while Qt takes radii, hence the halves.
    // Rectangle passes zeros and gets square corners.
    if (cornerWidth > 0 && cornerHeight > 0)
        paint.drawRoundedRect(inner, cornerWidth / 2.0, cornerHeight / 2.0);
    else
        paint.drawRect(inner);
    return TRUE;
}

// `known` is needed because unsupported codes return the same mode as SRCCOPY; callers must test
// it before they use the result.
QPainter::CompositionMode BlockComposition(DWORD rop, bool& known)
{
    known = true;
    switch (rop) {
    case SRCCOPY:
    case PATCOPY:
    case BLACKNESS:
    case WHITENESS:
        return QPainter::CompositionMode_Source;
    case SRCINVERT:
    case PATINVERT:
        return QPainter::RasterOp_SourceXorDestination;
    case SRCAND:
        return QPainter::RasterOp_SourceAndDestination;
    case SRCPAINT:
        return QPainter::RasterOp_SourceOrDestination;
    case DSTINVERT:
        return QPainter::RasterOp_NotDestination;
    default:
        known = false;
        return QPainter::CompositionMode_Source;
    }
}

} // namespace
} // namespace platform::window

using namespace platform::window;

int WINAPI FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr)
{
    if (!lprc)
        return platform::Fail(ERROR_INVALID_PARAMETER, 0);
    return FillWith(hDC, QtRect(lprc->left, lprc->top, lprc->right, lprc->bottom), BrushOrSystemColour(hbr)) ? 1 : 0;
}

int WINAPI FrameRect(HDC hDC, const RECT* lprc, HBRUSH hbr)
{
    if (!lprc)
        return platform::Fail(ERROR_INVALID_PARAMETER, 0);
    const HGDIOBJ brush = BrushOrSystemColour(hbr);
    const RECT& r = *lprc;
    // The brush paints the frame, not the pen, so it is made of four strips one pixel thick: top,
    // bottom, left, right. The first strip that fails stops the rest.
    const bool framed = FillWith(hDC, QtRect(r.left, r.top, r.right, r.top + 1), brush) &&
                        FillWith(hDC, QtRect(r.left, r.bottom - 1, r.right, r.bottom), brush) &&
                        FillWith(hDC, QtRect(r.left, r.top, r.left + 1, r.bottom), brush) &&
                        FillWith(hDC, QtRect(r.right - 1, r.top, r.right, r.bottom), brush);
    return framed ? 1 : 0;
}

BOOL WINAPI DrawFocusRect(HDC hDC, const RECT* lprc)
{
    DeviceContext* context = FindDeviceContext(hDC);
    if (!context || !lprc)
        return platform::Fail(ERROR_INVALID_PARAMETER);
    DcPainter painter(*context);
    if (!painter.IsActive())
        return TRUE;
    QPainter& paint = painter.Painter();
    // XOR with white inverts the pixels beneath, so drawing the same rectangle a second time
    // removes it.
    paint.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    QPen dotted(Qt::white, 1, Qt::DotLine);
    paint.setPen(dotted);
    paint.setBrush(Qt::NoBrush);
    paint.drawRect(QtRect(lprc->left, lprc->top, lprc->right, lprc->bottom).adjusted(0, 0, -1, -1));
    return TRUE;
}

BOOL WINAPI Rectangle(HDC hdc, int left, int top, int right, int bottom)
{
    return Shape(hdc, QtRect(left, top, right, bottom), 0, 0);
}

BOOL WINAPI RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height)
{
    return Shape(hdc, QtRect(left, top, right, bottom), width, height);
}

BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT lppt)
{
    DeviceContext* context = FindDeviceContext(hdc);
    if (!context)
        return platform::Fail(ERROR_INVALID_HANDLE);
    if (lppt)
        *lppt = POINT{context->state.position.x(), context->state.position.y()};
    // Kept in logical units; the shift is applied only when a painter draws, so changing an origin
    // moves the next line as well.
    context->state.position = QPoint(x, y);
    return TRUE;
}

BOOL WINAPI LineTo(HDC hdc, int x, int y)
{
    DeviceContext* context = FindDeviceContext(hdc);
    if (!context)
        return platform::Fail(ERROR_INVALID_HANDLE);
    const QPoint from = context->state.position;
    const QPoint to(x, y);
    // Updated before the early return below, so a chain of LineTo calls goes on from the right
    // point even when nothing can be drawn.
    context->state.position = to;
    DcPainter painter(*context);
    if (!painter.IsActive() || from == to)
        return TRUE;
    painter.UseRop2();
    QPen pen = painter.Pen();
    // Pen gives square caps, which would extend the line past its end point; a flat cap stops
    // there.
    pen.setCapStyle(Qt::FlatCap);
    painter.Painter().setPen(pen);
    // Half a pixel is added so the line runs through pixel centres: (0, 0) to (5, 0) goes from
    // (0.5, 0.5) to (5.5, 0.5).
    painter.Painter().drawLine(QPointF(from) + QPointF(0.5, 0.5), QPointF(to) + QPointF(0.5, 0.5));
    return TRUE;
}

COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF color)
{
    DeviceContext* context = FindDeviceContext(hdc);
    if (!context)
        return platform::Fail(ERROR_INVALID_HANDLE, COLORREF{CLR_INVALID});
    DcPainter painter(*context);
    if (!painter.IsActive())
        return CLR_INVALID;
    // A one-pixel fill leaves the selected pen and the raster operation out of it.
    painter.Painter().fillRect(QRect(x, y, 1, 1), QtColour(color));
    return color & 0x00FFFFFFu;
}

COLORREF WINAPI GetPixel(HDC hdc, int x, int y)
{
    DeviceContext* context = FindDeviceContext(hdc);
    GdiObject* bitmap = context ? SelectedBitmap(*context) : nullptr;
    // Only a memory context has pixels to read back; window and screen contexts give CLR_INVALID.
    if (!bitmap)
        return CLR_INVALID;
    // The image is read directly, without a painter to translate, so the shift is added by hand.
    // The bounds test must use the shifted point.
    const QPoint at = QPoint(x, y) + context->Shift();
    if (!bitmap->image.rect().contains(at))
        return CLR_INVALID;
    return ColourRef(QColor(bitmap->image.pixel(at)));
}

BOOL WINAPI PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop)
{
    DeviceContext* context = FindDeviceContext(hdc);
    if (!context)
        return platform::Fail(ERROR_INVALID_HANDLE);
    bool known = false;
    const QPainter::CompositionMode mode = BlockComposition(rop, known);
    // BlockComposition also knows the operations that need a source, and there is none here, so
    // they are refused.
    if (!known || rop == SRCCOPY || rop == SRCINVERT || rop == SRCAND || rop == SRCPAINT)
        return platform::Fail(ERROR_INVALID_PARAMETER);
    DcPainter painter(*context);
    if (!painter.IsActive())
        return TRUE;
    // A negative width or height is turned into a positive one that spans the area on the other
    // side of the start point.
    const QRect area = QRect(x, y, w, h).normalized();
    painter.Painter().setCompositionMode(mode);
    if (rop == BLACKNESS || rop == WHITENESS)
        painter.Painter().fillRect(area, rop == BLACKNESS ? Qt::black : Qt::white);
    else if (rop == DSTINVERT)
        painter.Painter().fillRect(area, Qt::white);
    else
        painter.Painter().fillRect(area, painter.Brush(context->state.brush));
    return TRUE;
}

BOOL WINAPI BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop)
{
    DeviceContext* target = FindDeviceContext(hdc);
    if (!target)
        return platform::Fail(ERROR_INVALID_HANDLE);
    bool known = false;
    const QPainter::CompositionMode mode = BlockComposition(rop, known);
    if (!known)
        return platform::Fail(ERROR_INVALID_PARAMETER);
    // These need no source, so they leave before hdcSrc is looked up, and callers may pass null
    // for it.
    if (rop == PATCOPY || rop == PATINVERT || rop == DSTINVERT || rop == BLACKNESS || rop == WHITENESS)
        return PatBlt(hdc, x, y, cx, cy, rop);
    DeviceContext* source = FindDeviceContext(hdcSrc);
    GdiObject* bitmap = source ? SelectedBitmap(*source) : nullptr;
    if (!bitmap)
        return platform::Fail(ERROR_INVALID_HANDLE);
    // The copy is taken before the painter starts, so source and target may be the same bitmap
    // with overlapping areas. The source point is shifted by hand, while the target's painter
    // shifts x and y itself. Parts of the block beyond the bitmap come out black.
    const QImage block = bitmap->image.copy(QRect(QPoint(x1, y1) + source->Shift(), QSize(cx, cy)));
    DcPainter painter(*target);
    if (!painter.IsActive())
        return TRUE;
    painter.Painter().setCompositionMode(mode);
    painter.Painter().drawImage(x, y, block);
    return TRUE;
}
