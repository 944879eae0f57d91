// The header view behind header controls (and a list view's column headers).
#pragma once

#include <QHeaderView>
#include <QStyleOptionHeader>

namespace platform::window {

// A caption wider than its section keeps its start and ends in an ellipsis, as a header control
// draws it, where a plain header view cuts a centred caption at both ends.
class HeaderView final : public QHeaderView {
public:
    using QHeaderView::QHeaderView;

protected:
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override
    {
        QHeaderView::initStyleOptionForIndex(option, logicalIndex);
        const int margins = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, option, this);
        const int room = sectionSize(logicalIndex) - margins;
        option->text = option->fontMetrics.elidedText(option->text, Qt::ElideRight, room > 0 ? room : 0);
    }
};

} // namespace platform::window
