// Lines, scrolling and geometry of the rich edit. A multi-line control wraps at the width of its
// formatting rectangle; the layout is brought up to date before every answer, so a hidden control (whose
// widget gets its resize events only when shown) counts its lines at the size it was given. Lines are the
// lines of the wrapped layout; the scroll position is in pixels of the document.
#include "window/control_richedit_widget.h"

#include "window/custom_draw.h"
#include "window/scroll_bars.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace platform::window {
namespace {

// Answers line and geometry queries from the wrapped layout, which SyncLayout must refresh first
// because margins, wrap width and scroll range depend on one another. The line functions share one
// path: Lines lists the top and bottom of each laid-out line in document pixels, and FirstVisible
// finds the scroll position in that list. PositionOfCharacter and CharacterAt convert between
// document positions and client points through the viewport's offset. The vertical scroll bar's
// value is the only record of how far the text is scrolled.
struct LineBox {
    qreal top;
    qreal bottom;
};

std::vector<LineBox> Lines(RichEditWidget& edit)
{
    SyncLayout(edit);
    std::vector<LineBox> lines;
    for (QTextBlock block = edit.document()->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        for (int i = 0; layout && i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            // A line's y is relative to its block: a block at 40 with a line at 16, 16 high, gives
            // 56 to 72.
            const qreal top = layout->position().y() + line.y();
            lines.push_back({top, top + line.height()});
        }
    }
    return lines;
}

int FirstVisible(const std::vector<LineBox>& lines, int scrolled)
{
    const auto first = std::find_if(lines.begin(), lines.end(), [scrolled](const LineBox& line) {
        return line.bottom > scrolled;
    });
    return first == lines.end() ? std::max(0, static_cast<int>(lines.size()) - 1)
                                : static_cast<int>(first - lines.begin());
}

} // namespace

void SyncLayout(RichEditWidget& edit)
{
    // Changing margins, wrapping or the bar can cause events in mid-run; a nested call returns
    // here instead of starting over.
    if (edit.syncing)
        return;
    edit.syncing = true;
    // The margins set the viewport's width, so they come before the width is read for wrapping,
    // and the document's height is read only after that.
    edit.ApplyFormatMargins();
    const int width = std::max(1, edit.viewport()->width());
    if (edit.multiLine && edit.lineWrapColumnOrWidth() != width)
        edit.setLineWrapColumnOrWidth(width);
    const qreal height = edit.document()->documentLayout()->documentSize().height();
    QScrollBar* bar = edit.verticalScrollBar();
    const int page = edit.viewport()->height();
    // The height is rounded up so that the last fraction of a pixel can be reached: 500.3 high
    // with a page of 200 gives a maximum of 301. A document shorter than the page gives 0.
    bar->setRange(0, std::max(0, static_cast<int>(std::ceil(height)) - page));
    bar->setPageStep(page);
    edit.syncing = false;
}

LRESULT LineCount(RichEditWidget& edit)
{
    // A layout without lines still counts as one line.
    return std::max<LRESULT>(1, static_cast<LRESULT>(Lines(edit).size()));
}

LRESULT FirstVisibleLine(RichEditWidget& edit)
{
    const std::vector<LineBox> lines = Lines(edit);
    return FirstVisible(lines, edit.verticalScrollBar()->value());
}

LRESULT ScrollLines(RichEditWidget& edit, LPARAM count)
{
    const std::vector<LineBox> lines = Lines(edit);
    if (!edit.multiLine || lines.empty())
        return FALSE;
    const LPARAM first = FirstVisible(lines, edit.verticalScrollBar()->value());
    const LPARAM target = std::clamp<LPARAM>(first + count, 0, static_cast<LPARAM>(lines.size()) - 1);
    const qreal top = lines[static_cast<std::size_t>(target)].top;
    edit.verticalScrollBar()->setValue(target == 0 ? 0 : static_cast<int>(std::ceil(top)));
    return TRUE;
}

LRESULT VerticalScroll(RichEditWidget& edit, WPARAM request)
{
    SyncLayout(edit);
    QScrollBar* bar = edit.verticalScrollBar();
    switch (LOWORD(request)) {
    case SB_LINEUP:
    case SB_LINEDOWN:
        ScrollLines(edit, LOWORD(request) == SB_LINEUP ? -1 : 1);
        return 0;
    case SB_PAGEUP:
        bar->triggerAction(QAbstractSlider::SliderPageStepSub);
        return 0;
    case SB_PAGEDOWN:
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        return 0;
    case SB_TOP:
        bar->setValue(bar->minimum());
        return 0;
    case SB_BOTTOM:
        bar->setValue(bar->maximum());
        return 0;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        // The position comes in the upper 16 bits of the request, and the bar clamps it to its
        // range.
        bar->setValue(HIWORD(request));
        return 0;
    default:
        return 0;
    }
}

LRESULT ScrollCaret(RichEditWidget& edit)
{
    SyncLayout(edit);
    edit.ensureCursorVisible();
    return 0;
}

LRESULT SetScrollBarShown(WindowObject& window, RichEditWidget& edit, WPARAM bar, LPARAM show)
{
    for (int kind : {SB_HORZ, SB_VERT})
        if (bar == static_cast<WPARAM>(kind) || bar == SB_BOTH)
            ShowControlBar(window, edit, kind, show != 0);
    // Showing or hiding a bar can change the viewport's size, and with it the wrapping and the
    // page.
    SyncLayout(edit);
    return 0;
}

LRESULT SetFormatRect(RichEditWidget& edit, const RECT* rect)
{
    const QRect inner = edit.contentsRect();
    // A null or empty rectangle leaves these zero margins, which restores the full area.
    edit.formatMargins = QMargins();
    // Each margin is the distance from the matching inner edge: with an inner left of 2 and width
    // of 100, a rectangle from 10 to 90 gives 8 on the left and 12 on the right. Edges outside the
    // control are clamped to 0.
    if (rect && rect->right > rect->left && rect->bottom > rect->top)
        edit.formatMargins = QMargins(std::clamp<int>(rect->left - inner.left(), 0, inner.width() - 1),
                                      std::clamp<int>(rect->top - inner.top(), 0, inner.height() - 1),
                                      std::clamp<int>(inner.left() + inner.width() - rect->right, 0, inner.width() - 1),
                                      std::clamp<int>(inner.top() + inner.height() - rect->bottom, 0, inner.height() - 1));
    SyncLayout(edit);
    return 0;
}

LRESULT GetFormatRect(RichEditWidget& edit, RECT* rect)
{
    SyncLayout(edit);
    if (rect)
        *rect = RectOf(edit.viewport()->geometry());
    return 0;
}

LRESULT PositionOfCharacter(RichEditWidget& edit, POINTL* point, LPARAM position)
{
    if (!point || position < 0)
        return 0;
    SyncLayout(edit);
    QTextCursor cursor(edit.document());
    cursor.setPosition(static_cast<int>(std::min<LPARAM>(position, edit.Length())));
    // cursorRect() is relative to the viewport, so its offset is added to get client coordinates.
    const QPoint at = edit.cursorRect(cursor).topLeft() + edit.viewport()->pos();
    *point = POINTL{at.x(), at.y()};
    return 0;
}

int CharacterAt(RichEditWidget& edit, QPoint client)
{
    SyncLayout(edit);
    const QPoint inViewport = client - edit.viewport()->pos();
    if (!edit.viewport()->rect().contains(inViewport))
        return -1;
    const QPointF inDocument = inViewport + QPoint(edit.horizontalScrollBar()->value(), edit.verticalScrollBar()->value());
    const int hit = edit.document()->documentLayout()->hitTest(inDocument, Qt::ExactHit);
    // The hit is a position between characters and may be the one after the character under the
    // point, so the character before it is tried as well. A negative hit means no text there.
    for (const int candidate : {hit, hit - 1}) {
        if (hit < 0 || candidate < 0 || candidate >= edit.Length())
            continue;
        QTextCursor at(edit.document());
        at.setPosition(candidate);
        QTextCursor after(edit.document());
        after.setPosition(candidate + 1);
        const QRect start = edit.cursorRect(at);
        const QRect end = edit.cursorRect(after);
        // The character spans from its own caret position to the next, right edge excluded, so
        // neighbours never both match. If the next position is on another line there is no such
        // span, and the character is not reported.
        if (start.top() == end.top() && inViewport.x() >= start.left() && inViewport.x() < end.left() &&
            inViewport.y() >= start.top() && inViewport.y() <= start.bottom())
            return candidate;
    }
    return -1;
}

} // namespace platform::window
