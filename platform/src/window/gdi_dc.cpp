// The context table, the painter on a context's surface, and the calls that make, select into, save
// and set up contexts.
#include "window/gdi_dc.h"

#include "window/window_application.h"
#include "window/window_paint.h"
#include "window/window_table.h"

#include "kernel/fail.h"

#include <memory>
#include <unordered_map>

namespace platform::window {
namespace {

// Keeps device contexts by handle and turns their state into a QPainter ready to draw. The
// creating calls fill a DeviceContext with stock objects and add it to the table, the other calls
// look it up by handle, and ReleaseDC or DeleteDC erases it. Selected objects are stored as
// handles and resolved when a painter, brush or pen is needed. DcPainter chooses the surface: the
// selected bitmap, the widget being painted, or the window's overlay, while a screen context has
// none. SaveDC and RestoreDC keep whole copies of the state on a stack inside the context.
struct ContextTable {
    // Owns the contexts: a pointer from FindDeviceContext survives the adding of other contexts,
    // but dangles once its own entry is erased.
    std::unordered_map<HDC, std::unique_ptr<DeviceContext>> byHandle;
    // Handles are counted up in steps of four and are not tied to an address, so an erased handle
    // is not handed to the next context.
    ULONG_PTR next = 0x20000;
};

ContextTable& Contexts()
{
    static ContextTable table;
    return table;
}

// Made on first use and shared by all new memory contexts. With it selected,
// CreateCompatibleBitmap makes monochrome bitmaps until a colour one is selected.
HGDIOBJ MonochromeStockBitmap()
{
    static HGDIOBJ bitmap = CreateBitmap(1, 1, 1, 1, nullptr);
    return bitmap;
}

// The bitmap and palette stay null here; CreateCompatibleDC adds the bitmap for memory contexts.
DcState DefaultState()
{
    DcState state;
    state.brush = GetStockObject(WHITE_BRUSH);
    state.pen = GetStockObject(BLACK_PEN);
    state.font = GetStockObject(SYSTEM_FONT);
    return state;
}

// A null window means the screen. An unknown window gives a null handle, and no context is added.
HDC WindowContext(HWND window)
{
    if (window && !FindWindowObject(window))
        return nullptr;
    DeviceContext context;
    context.target = window ? DeviceContext::Target::Window : DeviceContext::Target::Screen;
    context.window = window;
    context.state = DefaultState();
    return AddDeviceContext(std::move(context));
}

QPainter::CompositionMode CompositionOf(int rop2)
{
    switch (rop2) {
    case R2_XORPEN:
        return QPainter::RasterOp_SourceXorDestination;
    case R2_NOT:
        return QPainter::RasterOp_NotDestination;
    // R2_BLACK and R2_WHITE end up here as well: DcPainter::Pen replaces the colour for them,
    // which is then painted normally.
    default:
        return QPainter::CompositionMode_SourceOver;
    }
}

QImage MonochromeIn(const QImage& pattern, COLORREF zero, COLORREF one)
{
    // The conversion gives every pixel a direct 32-bit colour to compare. The mask drops the alpha
    // byte, so black becomes `zero` and anything else becomes `one`.
    QImage coloured = pattern.convertToFormat(QImage::Format_RGB32);
    const QRgb black = qRgb(0, 0, 0);
    for (int y = 0; y < coloured.height(); ++y)
        for (int x = 0; x < coloured.width(); ++x)
            coloured.setPixel(x, y, (coloured.pixel(x, y) & 0xFFFFFF) == (black & 0xFFFFFF) ? QtColour(zero).rgb()
                                                                                               : QtColour(one).rgb());
    return coloured;
}

} // namespace

DeviceContext* FindDeviceContext(HDC handle)
{
    auto& table = Contexts().byHandle;
    const auto found = table.find(handle);
    return found == table.end() ? nullptr : found->second.get();
}

HDC AddDeviceContext(DeviceContext context)
{
    EnsureApplication();
    ContextTable& table = Contexts();
    const HDC handle = reinterpret_cast<HDC>(table.next);
    table.next += 4;
    table.byHandle.emplace(handle, std::make_unique<DeviceContext>(std::move(context)));
    return handle;
}

void RemoveDeviceContext(HDC handle)
{
    Contexts().byHandle.erase(handle);
}

GdiObject* SelectedBitmap(const DeviceContext& context)
{
    return context.target == DeviceContext::Target::Memory ? FindGdiObject(context.state.bitmap, OBJ_BITMAP) : nullptr;
}

QRect SurfaceOf(const DeviceContext& context)
{
    switch (context.target) {
    case DeviceContext::Target::Memory: {
        const GdiObject* bitmap = SelectedBitmap(context);
        return bitmap ? QRect(QPoint(0, 0), bitmap->image.size()) : QRect();
    }
    case DeviceContext::Target::Window: {
        const WindowObject* window = PeekWindowObject(context.window);
        return window && window->widget ? window->widget->rect() : QRect();
    }
    default:
        return QRect();
    }
}

DcPainter::DcPainter(DeviceContext& context) : context_(context)
{
    // A memory context without a usable bitmap fails both branches, which leaves the painter
    // inactive; callers have to test IsActive before drawing.
    if (GdiObject* bitmap = SelectedBitmap(context)) {
        painter_.begin(&bitmap->image);
    } else if (context.target == DeviceContext::Target::Window) {
        WindowObject* window = PeekWindowObject(context.window);
        if (!window || !window->widget)
            return;
        // Qt allows painting on a widget only during its paint event, so at other times the
        // drawing goes to the overlay.
        if (PaintingWidget() == window->widget.data())
            painter_.begin(window->widget.data());
        else
            painter_.begin(&OverlayOf(*window));
    }
    if (!painter_.isActive())
        return;
    // The clip is in device units and must be set before the translation, or the painter would
    // move it along with the drawing.
    if (context.state.clip)
        painter_.setClipRegion(*context.state.clip);
    // From here on callers pass logical units: with viewport origin (10, 0) and window origin (3,
    // 0), logical x = 0 lands on device x = 7.
    painter_.translate(context.Shift());
}

DcPainter::~DcPainter()
{
    if (!painter_.isActive())
        return;
    painter_.end();
    if (context_.target != DeviceContext::Target::Window)
        return;
    WindowObject* window = PeekWindowObject(context_.window);
    // Overlay drawing becomes visible only with a repaint, so one is scheduled. During the
    // widget's own paint event this is left out, as it would start an endless series of repaints.
    if (window && window->widget && PaintingWidget() != window->widget.data())
        window->widget->update();
}

void DcPainter::UseRop2()
{
    painter_.setCompositionMode(CompositionOf(context_.state.rop2));
}

// A missing or hollow brush gives NoBrush. Black pixels of a monochrome pattern take the context's
// text colour and white ones its background colour, both read at this call, so a later
// SetTextColor shows in the next brush made.
QBrush DcPainter::Brush(HGDIOBJ handle) const
{
    const GdiObject* brush = FindGdiObject(handle, OBJ_BRUSH);
    if (!brush || brush->hollow)
        return Qt::NoBrush;
    if (!brush->image.isNull())
        return QBrush(brush->monochrome ? MonochromeIn(brush->image, context_.state.text, context_.state.back)
                                        : brush->image);
    return QBrush(QtColour(brush->colour));
}

QPen DcPainter::Pen() const
{
    const GdiObject* pen = FindGdiObject(context_.state.pen, OBJ_PEN);
    if (!pen || pen->penStyle == PS_NULL)
        return Qt::NoPen;
    QColor colour = QtColour(pen->colour);
    // These two operations ignore the pen's own colour, so it is replaced here instead of through
    // a composition mode.
    if (context_.state.rop2 == R2_BLACK)
        colour = Qt::black;
    else if (context_.state.rop2 == R2_WHITE)
        colour = Qt::white;
    // A width of 0 is a cosmetic pen in Qt, drawn one pixel wide.
    QPen made(colour, pen->penWidth);
    made.setStyle(pen->penStyle == PS_DASH ? Qt::DashLine : pen->penStyle == PS_DOT ? Qt::DotLine : Qt::SolidLine);
    made.setCapStyle(Qt::SquareCap);
    made.setJoinStyle(Qt::MiterJoin);
    return made;
}

} // namespace platform::window

using namespace platform::window;

HDC WINAPI GetDC(HWND hWnd)
{
    return WindowContext(hWnd);
}

HDC WINAPI GetWindowDC(HWND hWnd)
{
    return WindowContext(hWnd);
}

// Memory contexts are refused, since they end with DeleteDC. The window argument is not compared
// with the context's own.
int WINAPI ReleaseDC(HWND, HDC hDC)
{
    DeviceContext* context = FindDeviceContext(hDC);
    if (!context || context->target == DeviceContext::Target::Memory)
        return 0;
    RemoveDeviceContext(hDC);
    return 1;
}

// The given context is only checked for existence, and null is accepted; nothing of its state is
// carried over.
HDC WINAPI CreateCompatibleDC(HDC hdc)
{
    if (hdc && !FindDeviceContext(hdc))
        return platform::Fail(ERROR_INVALID_HANDLE, HDC{nullptr});
    DeviceContext context;
    context.target = DeviceContext::Target::Memory;
    context.state = DefaultState();
    context.state.bitmap = MonochromeStockBitmap();
    return AddDeviceContext(std::move(context));
}

// Erases the context together with its saved states. These hold plain handles, so the selected
// objects themselves are not deleted.
BOOL WINAPI DeleteDC(HDC hdc)
{
    if (!FindDeviceContext(hdc))
        return platform::Fail(ERROR_INVALID_HANDLE);
    RemoveDeviceContext(hdc);
    return TRUE;
}

HWND WINAPI WindowFromDC(HDC hDC)
{
    DeviceContext* context = FindDeviceContext(hDC);
    return context ? context->window : nullptr;
}

HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h)
{
    DeviceContext* context = FindDeviceContext(hdc);
    GdiObject* object = FindGdiObject(h);
    if (!context || !object)
        return platform::Fail(ERROR_INVALID_HANDLE, HGDIOBJ{nullptr});
    DcState& state = context->state;
    // Stores the new handle and returns the old one, which callers need to select back later.
    auto swap = [&](HGDIOBJ& slot) {
        HGDIOBJ previous = slot;
        slot = h;
        return previous;
    };
    switch (object->type) {
    case OBJ_BRUSH:
        return swap(state.brush);
    case OBJ_PEN:
        return swap(state.pen);
    case OBJ_FONT:
        return swap(state.font);
    case OBJ_BITMAP:
        // Only memory contexts draw on a bitmap; accepting one elsewhere would leave a selection
        // that SelectedBitmap ignores.
        if (context->target != DeviceContext::Target::Memory)
            return platform::Fail(ERROR_INVALID_PARAMETER, HGDIOBJ{nullptr});
        return swap(state.bitmap);
    case OBJ_REGION:
        // A region does not replace a stored handle: it becomes the clip, and the result is a
        // complexity code rather than an object to select back.
        SelectClipRgn(hdc, static_cast<HRGN>(h));
        return reinterpret_cast<HGDIOBJ>(static_cast<INT_PTR>(object->region.rectCount() > 1 ? COMPLEXREGION
                                                                                               : SIMPLEREGION));
    default:
        return platform::Fail(ERROR_INVALID_PARAMETER, HGDIOBJ{nullptr});
    }
}

HGDIOBJ WINAPI GetCurrentObject(HDC hdc, UINT type)
{
    DeviceContext* context = FindDeviceContext(hdc);
    if (!context)
        return platform::Fail(ERROR_INVALID_HANDLE, HGDIOBJ{nullptr});
    switch (type) {
    case OBJ_BRUSH:
        return context->state.brush;
    case OBJ_PEN:
        return context->state.pen;
    case OBJ_FONT:
        return context->state.font;
    case OBJ_BITMAP:
        return context->state.bitmap;
    default:
        return platform::Fail(ERROR_INVALID_PARAMETER, HGDIOBJ{nullptr});
    }
}

namespace {

// Replaces one field of the context's state and returns the previous value; `failed` for a bad context.
template <typename Value>
Value Exchange(HDC hdc, Value DcState::*field, Value value, Value failed)
{
    DeviceContext* context = FindDeviceContext(hdc);
    if (!context)
        return platform::Fail(ERROR_INVALID_HANDLE, failed);
    const Value previous = context->state.*field;
    context->state.*field = value;
    return previous;
}

// The reading counterpart of Exchange: `failed` is the value that tells the caller the context was
// not found.
template <typename Value>
Value Read(HDC hdc, Value DcState::*field, Value failed)
{
    DeviceContext* context = FindDeviceContext(hdc);
    return context ? context->state.*field : platform::Fail(ERROR_INVALID_HANDLE, failed);
}

BOOL SetOrigin(HDC hdc, QPoint DcState::*field, int x, int y, LPPOINT previous)
{
    DeviceContext* context = FindDeviceContext(hdc);
    if (!context)
        return platform::Fail(ERROR_INVALID_HANDLE);
    const QPoint old = context->state.*field;
    if (previous)
        *previous = POINT{old.x(), old.y()};
    // Affects painters made from now on; a DcPainter that already exists keeps the shift it took
    // in its constructor.
    context->state.*field = QPoint(x, y);
    return TRUE;
}

} // namespace

COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color)
{
    // Clearing the top byte keeps a stored colour distinct from CLR_INVALID, which has all bits
    // set and marks failure.
    return Exchange(hdc, &DcState::text, color & 0x00FFFFFFu, COLORREF{CLR_INVALID});
}

COLORREF WINAPI GetTextColor(HDC hdc)
{
    return Read(hdc, &DcState::text, COLORREF{CLR_INVALID});
}

COLORREF WINAPI SetBkColor(HDC hdc, COLORREF color)
{
    return Exchange(hdc, &DcState::back, color & 0x00FFFFFFu, COLORREF{CLR_INVALID});
}

COLORREF WINAPI GetBkColor(HDC hdc)
{
    return Read(hdc, &DcState::back, COLORREF{CLR_INVALID});
}

int WINAPI SetBkMode(HDC hdc, int mode)
{
    // Both accepted modes are nonzero, which leaves 0 free to mark failure.
    if (mode != TRANSPARENT && mode != OPAQUE)
        return platform::Fail(ERROR_INVALID_PARAMETER, 0);
    return Exchange(hdc, &DcState::backMode, mode, 0);
}

int WINAPI SetROP2(HDC hdc, int rop2)
{
    // The codes run without gaps from R2_BLACK to R2_WHITE, so a range test is enough, and 0 can
    // mark failure.
    if (rop2 < R2_BLACK || rop2 > R2_WHITE)
        return platform::Fail(ERROR_INVALID_PARAMETER, 0);
    return Exchange(hdc, &DcState::rop2, rop2, 0);
}

int WINAPI GetROP2(HDC hdc)
{
    return Read(hdc, &DcState::rop2, 0);
}

BOOL WINAPI SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt)
{
    return SetOrigin(hdc, &DcState::windowOrigin, x, y, lppt);
}

BOOL WINAPI SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt)
{
    return SetOrigin(hdc, &DcState::viewportOrigin, x, y, lppt);
}

BOOL WINAPI GetWindowOrgEx(HDC hdc, LPPOINT lppoint)
{
    DeviceContext* context = FindDeviceContext(hdc);
    if (!context || !lppoint)
        return platform::Fail(ERROR_INVALID_PARAMETER);
    *lppoint = POINT{context->state.windowOrigin.x(), context->state.windowOrigin.y()};
    return TRUE;
}

int WINAPI SaveDC(HDC hdc)
{
    DeviceContext* context = FindDeviceContext(hdc);
    if (!context)
        return platform::Fail(ERROR_INVALID_HANDLE, 0);
    // Copies the whole state, including clip, origins and position. The returned count is the
    // 1-based level that RestoreDC accepts.
    context->saved.push_back(context->state);
    return static_cast<int>(context->saved.size());
}

BOOL WINAPI RestoreDC(HDC hdc, int nSavedDC)
{
    DeviceContext* context = FindDeviceContext(hdc);
    if (!context)
        return platform::Fail(ERROR_INVALID_HANDLE);
    const int depth = static_cast<int>(context->saved.size());
    // Negative values count back from the newest: with 3 saved states, -1 means level 3 and -2
    // means level 2. Zero stays 0 and fails the range test.
    const int level = nSavedDC < 0 ? depth + nSavedDC + 1 : nSavedDC;
    if (level < 1 || level > depth)
        return platform::Fail(ERROR_INVALID_PARAMETER);
    context->state = context->saved[static_cast<std::size_t>(level - 1)];
    // Drops the restored level and all above it, so restoring level 2 of 3 leaves one. It has to
    // follow the copy, since it destroys the entry copied from.
    context->saved.resize(static_cast<std::size_t>(level - 1));
    return TRUE;
}

int WINAPI GetDeviceCaps(HDC hdc, int index)
{
    DeviceContext* context = FindDeviceContext(hdc);
    if (!context)
        return platform::Fail(ERROR_INVALID_HANDLE, 0);
    switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY:
        return 96;
    case BITSPIXEL:
        return 32;
    case HORZRES:
        return SurfaceOf(*context).width();
    case VERTRES:
        return SurfaceOf(*context).height();
    default:
        return platform::Fail(ERROR_INVALID_PARAMETER, 0);
    }
}
