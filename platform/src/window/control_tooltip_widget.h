// What a tool tip shows: a top-level popup with an optional title line (icon and bold title) over the
// text, as a rectangle or as a balloon whose stem points at an anchor point. The popup is kept on the
// screen and never takes the mouse or the focus.
#pragma once

#include <QPainterPath>
#include <QString>
#include <QWidget>

namespace platform::window {

struct TipContent {
    QString title;
    int icon = 0;       // TTI_NONE, TTI_INFO, TTI_WARNING or TTI_ERROR
    QString text;
    bool balloon = false;
    int maxWidth = -1;  // the text wraps so that the tip is at most this wide; -1: no wrapping
};

class ToolTipWidget : public QWidget {
public:
    ToolTipWidget();

    // A balloon's stem points at the anchor; `centred` puts the anchor under the balloon's middle,
    // otherwise near its left edge. A rectangular tip has its top-left corner at the anchor.
    void ShowTip(const TipContent& content, QPoint anchor, bool centred);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Layout(const TipContent& content);
    // The rectangle, or the balloon's body and stem, in widget coordinates.
    QPainterPath Outline() const;
    void ShapeToOutline();

    TipContent content_;
    QRect iconRect_;
    QRect titleRect_;
    QRect textRect_;
    QRect body_;           // the rectangle or the balloon's body, in widget coordinates
    int stemX_ = 0;        // where the stem meets the anchor, in widget coordinates
    bool stemAbove_ = true;
};

} // namespace platform::window
