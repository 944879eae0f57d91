// Painting of windows through messages: a widget's paint event becomes WM_PAINT and then WM_NCPAINT for
// the window's procedure chain; a chain that leaves WM_PAINT to the class's procedure gets the widget's
// own painting. Drawing on a window outside its painting goes to an overlay of the window, shown on top
// until the window is next invalidated.
#pragma once

#include "window/window_object.h"

#include <QImage>
#include <QPaintEvent>

namespace platform::window {

// Runs the window's painting for a paint event of its widget.
void PaintThroughMessages(WindowObject& window, QPaintEvent& event);
// The default WM_PAINT: the widget paints itself, once per paint event.
void PaintWidgetItself(WindowObject& window);
// The widget whose painting runs now and the rectangle it paints, or null.
const QWidget* PaintingWidget();
QRect PaintingRect();
// The overlay of a window, sized to its widget.
QImage& OverlayOf(const WindowObject& window);
void ForgetOverlay(HWND window);

} // namespace platform::window
