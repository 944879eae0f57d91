// The widget style of the layer's windows. A scroll bar's thumb is a solid grey that stands out from
// its lighter groove (darker under the mouse and while dragged) and is left out while there is nothing
// to scroll, where the toolkit's own thumb is nearly the groove's colour.
#include "window/window_style.h"

#include <QApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionSlider>

namespace platform::window {
namespace {

constexpr QRgb kThumb = qRgb(205, 205, 205);
constexpr QRgb kThumbUnderMouse = qRgb(166, 166, 166);
constexpr QRgb kThumbDragged = qRgb(96, 96, 96);

class LayerStyle final : public QProxyStyle {
public:
    LayerStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (control != CC_ScrollBar || !bar) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        QStyleOptionSlider rest(*bar);
        rest.subControls &= ~SC_ScrollBarSlider;
        QProxyStyle::drawComplexControl(control, &rest, painter, widget);
        if (!(bar->subControls & SC_ScrollBarSlider) || !(bar->state & State_Enabled) || bar->maximum <= bar->minimum)
            return;
        const QRect thumb = subControlRect(control, bar, SC_ScrollBarSlider, widget);
        const bool active = bar->activeSubControls & SC_ScrollBarSlider;
        const QRgb colour = active && (bar->state & State_Sunken)      ? kThumbDragged
                            : active && (bar->state & State_MouseOver) ? kThumbUnderMouse
                                                                       : kThumb;
        const bool vertical = bar->orientation == Qt::Vertical;
        painter->fillRect(thumb.adjusted(vertical ? 2 : 0, vertical ? 0 : 2, vertical ? -2 : 0, vertical ? 0 : -2),
                          QColor(colour));
    }
};

} // namespace

void ApplyWindowStyle()
{
    QApplication::setStyle(new LayerStyle);
}

} // namespace platform::window
