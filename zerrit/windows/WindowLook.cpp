#include "zerrit/windows/WindowLook.h"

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
    const bool shown = window.isVisible();
    window.setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (shown)
        window.show();
}

DragMover::DragMover(QWidget& window) : QObject(&window), m_window(window) { window.installEventFilter(this); }

bool DragMover::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        m_moving = true;
        m_grab = static_cast<QMouseEvent*>(event)->position().toPoint();
        break;
    case QEvent::MouseMove:
        if (m_moving)
            m_window.move(m_window.pos() + static_cast<QMouseEvent*>(event)->position().toPoint() - m_grab);
        break;
    case QEvent::MouseButtonRelease:
        m_moving = false;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

MessageSink MessageBoxSink(QWidget* owner)
{
    return [owner](const QString& caption, const QString& text) {
        QMessageBox::critical(owner, caption, text, QMessageBox::Ok);
    };
}

} // namespace zerrit
