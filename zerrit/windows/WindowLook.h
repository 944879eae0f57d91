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
#include <string>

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

// Calls `handle` with every event that reaches `watched` before `watched` sees it; the event goes no
// further when it returns true. Owned by watched.
class EventHook : public QObject {
public:
    EventHook(QObject& watched, std::function<bool(QEvent&)> handle);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<bool(QEvent&)> m_handle;
};

// Hands the mouse button presses, moves and releases that reach `window` to press(position), move(position)
// and release(), positions in the window's coordinates. They reach it from the window itself and from the
// children that pass them on (pictures); children that take them (buttons, edits, lists) or keep them
// (Qt::WA_NoMousePropagation) do not pass them.
void HookMouse(QWidget& window, std::function<void(QPoint)> press, std::function<void(QPoint)> move,
               std::function<void()> release);

// A window dragged by the mouse: while dragging, it follows the mouse from the grab point.
struct DragState {
    bool dragging = false;
    QPoint grab;

    void Press(QPoint at);
    // Places the window at its position + at - grab while dragging.
    void Follow(QWidget& window, QPoint at) const;
    void Release() { dragging = false; }
};

// Opens a document or an address with the program the desktop associates with it (ShellExecuteA, verb
// "open", show command 1); the windows are the framework's, so no owner window is named.
void OpenWithShell(const std::string& target);

// Shows a message with a caption and an OK button; tests put their own in its place.
using MessageSink = std::function<void(const QString& caption, const QString& text)>;
MessageSink MessageBoxSink(QWidget* owner);

} // namespace zerrit
