// What the three windows share: no frame, rounded corners, a drawn border, dragging by the mouse, fading
// in, and the message boxes they show.
#pragma once

#include <QColor>
#include <QObject>
#include <QPoint>
#include <QRegion>
#include <QString>
#include <QWidget>

#include <functional>

namespace zerrit {

// The program's title: the main window's caption and the caption of its error messages.
inline const QString kProgramTitle = "Zerrit";

// The region of a w x h rectangle whose corners are quarter ellipses of ellipse x ellipse pixels.
QRegion RoundedRegion(int w, int h, int ellipse);

// Draws a rounded rectangle from (1, 1) to (width - 2, height - 2) with corners of corner x corner pixels,
// in a solid pen of the given width and colour over a white brush.
void PaintRoundedBorder(QWidget& window, int penWidth, const QColor& pen, int corner);

// Frameless, white, of a fixed client size.
void MakeBorderless(QWidget& window, int width, int height);

// Stay-on-top style on or off, keeping a shown window shown.
void ApplyStayOnTop(QWidget& window, bool onTop);

// Moves `window` while a mouse button is held on it or on a child that passes mouse events on (a picture);
// children that take them (buttons, edits, lists) or refuse to pass them (Qt::WA_NoMousePropagation) do not
// drag.
class DragMover : public QObject {
public:
    explicit DragMover(QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& m_window;
    bool m_moving = false;
    QPoint m_grab;
};

// Shows a message with a caption and an OK button; tests put their own in its place.
using MessageSink = std::function<void(const QString& caption, const QString& text)>;
MessageSink MessageBoxSink(QWidget* owner);

} // namespace zerrit
