/*
 * Asks a control's parent how a paint cycle should go, through a device context held just for the
 * question, and puts the current item's look over the delegate's style option.
 */
#include "window/custom_draw.h"

namespace platform::window {

RECT RectOf(const QRect& rect)
{
    // RECT's right and bottom are exclusive, QRect's inclusive: left 10 and width 5 give right 15,
    // not 14.
    return RECT{rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

LRESULT AskPaintCycle(const WindowObject& control, const QRect& area)
{
    NMCUSTOMDRAW draw{};
    draw.dwDrawStage = CDDS_PREPAINT;
    draw.hdc = GetDC(control.handle);
    draw.rc = RectOf(area);
    const LRESULT answer = SendNotify(control, NM_CUSTOMDRAW, draw.hdr);
    ReleaseDC(control.handle, draw.hdc);
    return answer;
}

void LookDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (!look_.custom)
        return;
    option->backgroundBrush = look_.back;
    option->palette.setColor(QPalette::Text, look_.text);
    if (look_.font)
        option->font = *look_.font;
}

} // namespace platform::window
