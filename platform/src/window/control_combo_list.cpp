/*
 * Shows a combo box's items in a separate list window and turns mouse input into calls back to its
 * owner. Open sizes and places the window, then puts an event filter on the whole application;
 * Close takes the filter off and hides the window. In between, the mouse handlers move the
 * highlight and a left release over a row calls `chosen`, while the filter calls `dismissed`.
 * Neither path hides the list itself: the owner does that by calling Close.
 */
#include "window/control_combo_list.h"

#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>

namespace platform::window {

ComboList::ComboList(QComboBox& combo, Reports reports)
    : QListView(nullptr), combo_(combo), reports_(std::move(reports))
{
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    verticalScrollBar()->setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    // Without tracking, move events come only while a button is held, and the highlight would not
    // follow a hovering mouse.
    setMouseTracking(true);
    // The model is the combo's own, so a row number means the same item here and in the combo.
    setModel(combo.model());
}

ComboList::~ComboList()
{
    qApp->removeEventFilter(this);
}

void ComboList::Open(int rows)
{
    setFont(combo_.font());
    const int count = model()->rowCount();
    // An empty list has no row to measure, so the font gives the height of the one blank row
    // shown.
    const int rowHeight = count > 0 ? sizeHintForRow(0) : fontMetrics().height() + 2;
    rowsShown_ = std::clamp(count, 1, std::max(rows, 1));
    const int height = rowsShown_ * rowHeight + 2 * frameWidth();
    const QPoint top = combo_.mapToGlobal(QPoint(0, 0));
    int y = top.y() + combo_.height();
    if (const QScreen* screen = combo_.screen()) {
        const QRect area = screen->availableGeometry();
        // The list flips above only if it fits there: with the screen's bottom at 1080, a combo at
        // 975 that is 25 high and a list of 200, 1000 + 200 is too low, so y becomes 775.
        if (y + height > area.y() + area.height() && top.y() - height >= area.y())
            y = top.y() - height;
    }
    setGeometry(top.x(), y, combo_.width(), height);
    qApp->installEventFilter(this);
    show();
    raise();
}

void ComboList::Close()
{
    qApp->removeEventFilter(this);
    hide();
}

int ComboList::Highlight() const
{
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

void ComboList::SetHighlight(int row)
{
    // A row of -1 or past the end gives an invalid index, which clears the highlight.
    const QModelIndex index = model()->index(row, combo_.modelColumn());
    if (!index.isValid()) {
        selectionModel()->clear();
        return;
    }
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index);
}

int ComboList::RowsShown() const
{
    return rowsShown_;
}

int ComboList::RowAt(const QPoint& point) const
{
    const QModelIndex index = indexAt(point);
    return index.isValid() ? index.row() : -1;
}

// The mouse moves the highlight, pressed or not; releasing the button over a row chooses it.
void ComboList::mousePressEvent(QMouseEvent* event)
{
    if (const int row = RowAt(event->position().toPoint()); row >= 0)
        SetHighlight(row);
    event->accept();
}

void ComboList::mouseDoubleClickEvent(QMouseEvent* event)
{
    mousePressEvent(event);
}

void ComboList::mouseMoveEvent(QMouseEvent* event)
{
    if (const int row = RowAt(event->position().toPoint()); row >= 0 && row != Highlight())
        SetHighlight(row);
    event->accept();
}

void ComboList::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    if (const int row = RowAt(event->position().toPoint()); row >= 0)
        reports_.chosen(row);
}

bool ComboList::IsOwnWidget(const QObject* object) const
{
    // The viewport and the scroll bar are child widgets, so presses on them count as the list's
    // own.
    return object == this || (object->isWidgetType() && isAncestorOf(static_cast<const QWidget*>(object)));
}

// While the list shows: a press elsewhere closes it and goes on to where it was made (a press on the
// combo's face is the combo's own, which opens and closes the list); so does the combo's window losing
// activation, moving or changing its size.
bool ComboList::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // Qt also passes a press through the QWindow, which is no widget; the type test ignores
        // that delivery.
        if (watched->isWidgetType() && !IsOwnWidget(watched) && watched != &combo_)
            reports_.dismissed();
        break;
    case QEvent::WindowDeactivate:
    case QEvent::Move:
    case QEvent::Resize:
        if (watched == combo_.window())
            reports_.dismissed();
        break;
    default:
        break;
    }
    // Returning false lets the event go on to its receiver.
    return false;
}

} // namespace platform::window
