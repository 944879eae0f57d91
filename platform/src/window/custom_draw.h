// Custom draw of item controls: the parent is asked with NM_CUSTOMDRAW at the prepaint stage of each
// paint, and per item when it asked for item notifications; its colours and font paint the item.
#pragma once

#include "window/control_notify.h"
#include "window/gdi_object.h"

#include <QStyledItemDelegate>

#include <optional>

namespace platform::window {

struct ItemLook {
    bool custom = false;
    QColor text;
    QColor back;
    std::optional<QFont> font;
};

// CDDS_PREPAINT over the area (client coordinates); the parent's answer.
LRESULT AskPaintCycle(const WindowObject& control, const QRect& area);

// CDDS_ITEMPREPAINT with a structure that starts with NMCUSTOMDRAW and has clrText and clrTextBk, whose
// item fields the caller has set. Fills the look and returns the parent's answer.
template <typename Draw>
LRESULT AskItemPaint(const WindowObject& control, Draw& draw, ItemLook& look)
{
    HDC dc = GetDC(control.handle);
    const HGDIOBJ initialFont = GetCurrentObject(dc, OBJ_FONT);
    draw.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
    draw.nmcd.hdc = dc;
    draw.clrText = GetSysColor(COLOR_WINDOWTEXT);
    draw.clrTextBk = GetSysColor(COLOR_WINDOW);
    const LRESULT answer = SendNotify(control, NM_CUSTOMDRAW, draw.nmcd.hdr);
    look = ItemLook{true, QtColour(draw.clrText), QtColour(draw.clrTextBk), std::nullopt};
    if ((answer & CDRF_NEWFONT) && GetCurrentObject(dc, OBJ_FONT) != initialFont)
        look.font = FontOf(GetCurrentObject(dc, OBJ_FONT));
    ReleaseDC(control.handle, dc);
    return answer;
}

RECT RectOf(const QRect& rect);

// Paints items with the look of the item being painted.
class LookDelegate final : public QStyledItemDelegate {
public:
    LookDelegate(QObject* parent, const ItemLook& look) : QStyledItemDelegate(parent), look_(look) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    const ItemLook& look_;
};

} // namespace platform::window
