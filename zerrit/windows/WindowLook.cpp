/*
 * Gives windows a frameless white shape, a painted border and a stay-on-top state, and supplies
 * mouse hooks, dragging, shell opening and message boxes. MakeBorderless clips the window with
 * RoundedRegion, while the border is drawn separately by PaintRoundedBorder. HookMouse reports
 * positions through an EventHook; DragState takes such positions, Press recording the grab point
 * and Follow moving the window until Release.
 */
#include "zerrit/windows/WindowLook.h"

#include <shellapi.h>
#include <windows.h>

#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

namespace zerrit {

QRegion RoundedRegion(int w, int h, int ellipse)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, w, h), ellipse / 2.0, ellipse / 2.0);
    return QRegion(path.toFillPolygon().toPolygon());
}

void PaintRoundedBorder(QWidget& window, int penWidth, const QColor& pen, int corner)
{
    QPainter painter(&window);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(pen, penWidth, Qt::SolidLine));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(1, 1, window.width() - 3, window.height() - 3), corner / 2.0, corner / 2.0);
}

void MakeBorderless(QWidget& window, int width, int height)
{
    window.setWindowFlag(Qt::FramelessWindowHint, true);
    window.setFixedSize(width, height);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, Qt::white);
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    window.setMask(RoundedRegion(width, height, 23));
}

void ApplyStayOnTop(QWidget& window, bool onTop)
{
    if (window.windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop)
        return;
    // Changing a window flag hides a shown window, so visibility is read first and restored by
    // show() afterwards.
    const bool shown = window.isVisible();
    window.setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (shown)
        window.show();
}

EventHook::EventHook(QObject& watched, std::function<bool(QEvent&)> handle) : QObject(&watched), m_handle(std::move(handle))
{
    watched.installEventFilter(this);
}

bool EventHook::eventFilter(QObject* watched, QEvent* event)
{
    return m_handle(*event) || QObject::eventFilter(watched, event);
}

void HookMouse(QWidget& window, std::function<void(QPoint)> press, std::function<void(QPoint)> move,
               std::function<void()> release)
{
    new EventHook(window, [press = std::move(press), move = std::move(move), release = std::move(release)](QEvent& event) {
        // Called only in the mouse cases below, because the cast is valid only for mouse events.
        const auto at = [&event] { return static_cast<QMouseEvent&>(event).position().toPoint(); };
        switch (event.type()) {
        case QEvent::MouseButtonPress: press(at()); break;
        case QEvent::MouseMove: move(at()); break;
        case QEvent::MouseButtonRelease: release(); break;
        default: break;
        }
        // False lets the window still handle the event itself after the callback.
        return false;
    });
}

void DragState::Press(QPoint at)
{
    dragging = true;
    grab = at;
}

void DragState::Follow(QWidget& window, QPoint at) const
{
    // Positions are relative to the window, so at - grab is the distance still to cover: grabbed
    // at (10, 10) with the mouse now at (15, 12), a window at (100, 100) moves to (105, 102).
    if (dragging)
        window.move(window.pos() + at - grab);
}

void OpenWithShell(const std::string& target) { ShellExecuteA(nullptr, "open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL); }

MessageSink MessageBoxSink(QWidget* owner)
{
    // The lambda keeps only the pointer, so a non-null owner must outlive every call to the sink.
    return [owner](const QString& caption, const QString& text) {
        QMessageBox::critical(owner, caption, text, QMessageBox::Ok);
    };
}

} // namespace zerrit
