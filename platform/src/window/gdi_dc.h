// Device contexts: what a context draws on, its selected objects and its drawing state, and the
// painter that draws with them.
#pragma once

#include "window/gdi_object.h"

#include <QPainter>

#include <optional>
#include <vector>

namespace platform::window {

struct DcState {
    HGDIOBJ brush = nullptr;
    HGDIOBJ pen = nullptr;
    HGDIOBJ font = nullptr;
    HGDIOBJ bitmap = nullptr;  // memory contexts only
    HGDIOBJ palette = nullptr;
    COLORREF text = RGB(0, 0, 0);
    COLORREF back = RGB(255, 255, 255);
    int backMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    QPoint windowOrigin;
    QPoint viewportOrigin;
    std::optional<QRegion> clip;  // device units
    QPoint position;              // logical units
};

struct DeviceContext {
    enum class Target { Screen, Window, Memory };
    Target target = Target::Screen;
    HWND window = nullptr;
    DcState state;
    std::vector<DcState> saved;

    // Logical to device units and back.
    QPoint Shift() const { return state.viewportOrigin - state.windowOrigin; }
};

DeviceContext* FindDeviceContext(HDC handle);
HDC AddDeviceContext(DeviceContext context);
void RemoveDeviceContext(HDC handle);

// The surface of the context in device units (the bitmap, the window's client area, or nothing).
QRect SurfaceOf(const DeviceContext& context);
// The bitmap a memory context draws on, or null.
GdiObject* SelectedBitmap(const DeviceContext& context);

// A painter on the context's surface in logical units, clipped, or inactive when there is none.
// A window context that is not painting draws on the window's overlay and has it shown afterwards.
class DcPainter {
public:
    explicit DcPainter(DeviceContext& context);
    ~DcPainter();
    DcPainter(const DcPainter&) = delete;
    DcPainter& operator=(const DcPainter&) = delete;

    bool IsActive() const { return painter_.isActive(); }
    QPainter& Painter() { return painter_; }
    // Sets the composition for the binary raster operation of pens and brushes.
    void UseRop2();
    QBrush Brush(HGDIOBJ brush) const;
    QPen Pen() const;

private:
    DeviceContext& context_;
    QPainter painter_;
};

} // namespace platform::window
