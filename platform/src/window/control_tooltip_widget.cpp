/*
 * Measures, places, shapes and paints the tip's window. ShowTip drives it: Layout stores the
 * content and computes the body, icon, title and text rectangles as if there were no stem, then
 * ShowTip picks the position and moves those rectangles down when a balloon's stem is on top. Only
 * after that is the window resized and masked, because Outline depends on the body, the stem and
 * the window's height. The mask and paintEvent use the same Outline, so the painted border follows
 * the window's edge.
 */
#include "window/control_tooltip_widget.h"

#include <windows.h>

#include <QApplication>
#include <QBitmap>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStyle>

#include <algorithm>

namespace platform::window {
namespace {

constexpr int kPlainMargin = 4;
constexpr int kBalloonMargin = 8;
constexpr int kStemHeight = 12;
constexpr int kStemHalfWidth = 8;
constexpr int kStemInset = 20;  // the stem's distance from the left edge of a balloon that is not centred
constexpr int kIconSize = 16;
constexpr int kGap = 4;
constexpr int kUnbounded = 0x7FFF;

QColor SystemColour(int index)
{
    const COLORREF colour = GetSysColor(index);
    return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

// The default serves TTI_ERROR and other values; TTI_NONE does not get here, as Layout then leaves
// the icon rectangle null.
QStyle::StandardPixmap IconPixmap(int icon)
{
    switch (icon) {
    case TTI_INFO:
        return QStyle::SP_MessageBoxInformation;
    case TTI_WARNING:
        return QStyle::SP_MessageBoxWarning;
    default:
        return QStyle::SP_MessageBoxCritical;
    }
}

QFont BoldOf(QFont font)
{
    font.setBold(true);
    return font;
}

} // namespace

ToolTipWidget::ToolTipWidget() : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    // Showing the tip must not take activation from the window being used, and letting mouse
    // events through keeps a tip under the pointer from disturbing the hover it belongs to.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void ToolTipWidget::Layout(const TipContent& content)
{
    content_ = content;
    const int margin = content.balloon ? kBalloonMargin : kPlainMargin;
    // The maximum width includes the margins: 200 for a balloon leaves 184 for the text. Zero or
    // less means no wrapping, so only line breaks in the text start new lines.
    const int wrapWidth = content.maxWidth > 0 ? std::max(content.maxWidth - 2 * margin, 1) : kUnbounded;
    // paintEvent must draw with these same flags, or the text would break differently from what
    // was measured here.
    const int flags = Qt::AlignLeft | Qt::AlignTop | (content.maxWidth > 0 ? Qt::TextWordWrap : 0);
    const QRect text = fontMetrics().boundingRect(QRect(0, 0, wrapWidth, kUnbounded), flags, content.text);

    int top = margin;
    int width = text.width();
    // Null rectangles tell paintEvent that there is no icon or title, and also clear those of an
    // earlier tip.
    iconRect_ = titleRect_ = QRect();
    if (!content.title.isEmpty() || content.icon != TTI_NONE) {
        const int iconWidth = content.icon != TTI_NONE ? kIconSize + kGap : 0;
        const QSize title = QFontMetrics(BoldOf(font())).size(Qt::TextSingleLine, content.title);
        const int height = std::max(content.icon != TTI_NONE ? kIconSize : 0, title.height());
        if (content.icon != TTI_NONE)
            iconRect_ = QRect(margin, top + (height - kIconSize) / 2, kIconSize, kIconSize);
        titleRect_ = QRect(margin + iconWidth, top, title.width(), height);
        width = std::max(width, iconWidth + title.width());
        top += height + kGap;
    }
    textRect_ = QRect(margin, top, std::max(width, text.width()), text.height());
    // A balloon with a text of 100 by 14 and no title gets a body of 116 by 30; the stem is not
    // included and makes the window 42 high.
    body_ = QRect(0, 0, width + 2 * margin, top + text.height() + margin);
}

void ToolTipWidget::ShowTip(const TipContent& content, QPoint anchor, bool centred)
{
    Layout(content);
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect();
    const int stem = content.balloon ? kStemHeight : 0;
    const QSize size(body_.width(), body_.height() + stem);
    int left = content.balloon ? anchor.x() - (centred ? size.width() / 2 : kStemInset) : anchor.x();
    int top = anchor.y();
    stemAbove_ = true;
    // The balloon goes above the anchor only if it does not fit below and does fit above. On a
    // screen 1080 high, a height of 42 at y 1060 would end at 1102, so top becomes 1018. The + 1
    // is needed because QRect's bottom is the last row inside.
    if (content.balloon && top + size.height() > screen.bottom() + 1 && anchor.y() - size.height() >= screen.top()) {
        top = anchor.y() - size.height();
        stemAbove_ = false;
    }
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // forbids; a tip wider than the screen then starts at its left edge.
    left = std::clamp(left, screen.left(), std::max(screen.left(), screen.right() + 1 - size.width()));
    top = std::clamp(top, screen.top(), std::max(screen.top(), screen.bottom() + 1 - size.height()));
    if (content.balloon) {
        body_.moveTop(stemAbove_ ? stem : 0);
        iconRect_.translate(0, stemAbove_ ? stem : 0);
        titleRect_.translate(0, stemAbove_ ? stem : 0);
        textRect_.translate(0, stemAbove_ ? stem : 0);
    }
    // Relative to the window, so the stem still points at the anchor after the tip was pushed back
    // onto the screen, but kept 12 pixels from either side. On a screen 1920 wide, an anchor at
    // 1910 with width 116 gives left 1804 and 106, limited to 104.
    stemX_ = std::clamp(anchor.x() - left, kStemHalfWidth + kGap, std::max(kStemHalfWidth + kGap, size.width() - kStemHalfWidth - kGap));
    setGeometry(left, top, size.width(), size.height());
    ShapeToOutline();
    show();
    update();
}

QPainterPath ToolTipWidget::Outline() const
{
    QPainterPath outline;
    if (content_.balloon) {
        // The half pixel puts the one-pixel border on pixel centres, inside the window.
        outline.addRoundedRect(QRectF(body_).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        const qreal edge = stemAbove_ ? body_.top() + 0.5 : body_.bottom() + 0.5;
        const qreal point = stemAbove_ ? 0.5 : height() - 0.5;
        QPainterPath stem;
        stem.moveTo(stemX_ - kStemHalfWidth, edge);
        stem.lineTo(stemX_, point);
        stem.lineTo(stemX_ + kStemHalfWidth, edge);
        stem.closeSubpath();
        // Uniting the shapes removes the border between body and stem, so the outline is one line
        // around both.
        outline = outline.united(stem);
    } else {
        outline.addRect(QRectF(body_).adjusted(0.5, 0.5, -0.5, -0.5));
    }
    return outline;
}

// The window has the balloon's shape, as a window region gives it: what lies beside the stem and round
// the corners is the window below (without a compositor a see-through background shows black there).
void ToolTipWidget::ShapeToOutline()
{
    // The same widget may have shown a balloon before, whose mask would cut a plain tip.
    if (!content_.balloon) {
        clearMask();
        return;
    }
    QBitmap shape(size());
    shape.fill(Qt::color0);
    QPainter painter(&shape);
    painter.setPen(Qt::color1);
    // Pen and brush both set bits, so the border's pixels belong to the window as well as the
    // inside.
    painter.setBrush(Qt::color1);
    painter.drawPath(Outline());
    // Painting on the bitmap must be finished before it is used as the mask.
    painter.end();
    setMask(shape);
}

void ToolTipWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPainterPath outline = Outline();
    painter.fillRect(rect(), SystemColour(COLOR_INFOBK));
    painter.setRenderHint(QPainter::Antialiasing, content_.balloon);
    painter.fillPath(outline, SystemColour(COLOR_INFOBK));
    painter.setPen(SystemColour(COLOR_INFOTEXT));
    painter.drawPath(outline);
    if (!iconRect_.isNull())
        painter.drawPixmap(iconRect_, style()->standardIcon(IconPixmap(content_.icon)).pixmap(kIconSize, kIconSize));
    if (!titleRect_.isNull()) {
        painter.setFont(BoldOf(font()));
        painter.drawText(titleRect_, Qt::AlignLeft | Qt::AlignVCenter, content_.title);
        painter.setFont(font());
    }
    const int flags = Qt::AlignLeft | Qt::AlignTop | (content_.maxWidth > 0 ? Qt::TextWordWrap : 0);
    painter.drawText(textRect_, flags, content_.text);
}

} // namespace platform::window
