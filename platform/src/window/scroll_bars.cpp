// Window scroll bars over scroll-bar widgets along the window's right and bottom edges. The program owns
// the position: using a bar sends WM_VSCROLL or WM_HSCROLL, and the thumb goes back to where the program
// puts it (a dragged thumb follows the mouse until it is let go).
#include "window/scroll_bars.h"

#include "window/child_object.h"
#include "window/window_class.h"
#include "window/window_frame.h"
#include "window/window_table.h"

#include "kernel/fail.h"

#include <QEvent>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <array>

namespace platform::window {
namespace {

// Gives ordinary windows their scroll bars, and controls built on a Qt scroll area the same show
// and hide call. The state here holds what the program set, and the QScrollBar only mirrors it.
// SetScrollInfo clamps new values into the state and Apply passes them to the widget, the window
// style and the layout. In the other direction, a user's action becomes a scroll message, sent
// synchronously, so the program can set a new position before the thumb is put back. Window bars
// are made on first need and belong to the window's widget.
struct BarState {
    int min = 0;
    int max = 100;  // the range of a bar that comes with the window's style
    // The visible part in units of the range; 0 means that the bar has no page.
    UINT page = 0;
    int pos = 0;
    // The last position reported during a drag, kept apart from `pos`, which stays as the program
    // set it.
    int trackPos = 0;
    bool shown = false;
    // Null until the bar is first shown; afterwards it is kept and hidden when not in use.
    QScrollBar* widget = nullptr;
};

// Both ends count, so 0 to 100 has 101 positions. Taken in 64 bits, because the ends may lie
// further apart than an int can hold.
long long RangeSize(const BarState& bar) { return static_cast<long long>(bar.max) - bar.min + 1; }

// A page that covers the whole range leaves nothing to scroll: for 0 to 100, page 100 still
// scrolls and page 101 does not.
bool Scrollable(const BarState& bar) { return bar.max > bar.min && RangeSize(bar) > bar.page; }

// The page's last unit stops at the end of the range: 0 to 99 with page 10 gives 99 - 9 = 90.
// Without a page it is the maximum itself.
int MaxPosition(const BarState& bar)
{
    const long long last = static_cast<long long>(bar.max) - (bar.page > 0 ? bar.page - 1 : 0);
    return static_cast<int>(std::max<long long>(last, bar.min));
}

struct Request {
    QAbstractSlider::SliderAction action;
    WORD code;
};

// Horizontal bars use the same codes, as SB_LINELEFT and its kin have the values of their vertical
// counterparts.
const Request kRequests[] = {
    {QAbstractSlider::SliderSingleStepSub, SB_LINEUP},  {QAbstractSlider::SliderSingleStepAdd, SB_LINEDOWN},
    {QAbstractSlider::SliderPageStepSub, SB_PAGEUP},    {QAbstractSlider::SliderPageStepAdd, SB_PAGEDOWN},
    {QAbstractSlider::SliderToMinimum, SB_TOP},         {QAbstractSlider::SliderToMaximum, SB_BOTTOM},
    {QAbstractSlider::SliderMove, SB_THUMBTRACK},
};

class ScrollBars : public QObject {
public:
    // Being a child of the window's widget, this object is found through it and destroyed with it.
    // The handle is stored in place of the window object, which is looked up again at each use
    // because it may be gone by then.
    ScrollBars(WindowObject& window) : QObject(window.widget.data()), handle_(window.handle)
    {
        window.widget->installEventFilter(this);
        bars_[SB_HORZ].shown = (window.style & WS_HSCROLL) != 0;
        bars_[SB_VERT].shown = (window.style & WS_VSCROLL) != 0;
        for (int kind : {SB_HORZ, SB_VERT})
            if (bars_[kind].shown)
                MakeWidget(kind);
        Layout();
    }

    BarState& Bar(int kind) { return bars_[kind]; }

    QSize Space() const
    {
        return QSize(bars_[SB_VERT].shown ? Extent() : 0, bars_[SB_HORZ].shown ? Extent() : 0);
    }

    // Puts the bar's state on its widget and its visibility into the window's style; a changed client
    // area is told with WM_SIZE.
    void Apply(int kind, bool disableNoScroll)
    {
        BarState& bar = bars_[kind];
        // Taken before `shown` changes, so the comparison below notices a bar that came or went.
        const QSize before = Space();
        // With disableNoScroll a bar with nothing to scroll stays visible but disabled, and the
        // client area keeps its size.
        bar.shown = Scrollable(bar) || disableNoScroll;
        UpdateWidget(kind);
        // Told last, so the program sees the new style and bar layout while it handles the size
        // change.
        if (Space() != before)
            ClientChanged();
    }

    void Show(int kind, bool show)
    {
        const QSize before = Space();
        // Forces the bar on or off whatever its range; UpdateWidget disables it if there is
        // nothing to scroll.
        bars_[kind].shown = show;
        UpdateWidget(kind);
        if (Space() != before)
            ClientChanged();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parent() && event->type() == QEvent::Resize)
            Layout();
        // The filter runs before the scroll bar handles the release, so EndScroll can still tell a
        // drag by isSliderDown(). Returning false below lets the bar finish its own handling.
        if (event->type() == QEvent::MouseButtonRelease)
            for (int kind : {SB_HORZ, SB_VERT})
                if (watched == bars_[kind].widget)
                    EndScroll(kind);
        return false;
    }

private:
    int Extent() const
    {
        const QWidget* window = static_cast<const QWidget*>(parent());
        return window->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, window);
    }

    UINT Message(int kind) const { return kind == SB_VERT ? WM_VSCROLL : WM_HSCROLL; }

    void Send(int kind, WORD code, int position)
    {
        // Only the low 16 bits of the position fit in the message: 70000 arrives as 4464. During a
        // drag the full value can be read with SIF_TRACKPOS.
        SendMessageA(handle_, Message(kind), MAKEWPARAM(code, static_cast<WORD>(position)), 0);
    }

    void MakeWidget(int kind)
    {
        auto* widget = new QScrollBar(kind == SB_VERT ? Qt::Vertical : Qt::Horizontal, static_cast<QWidget*>(parent()));
        bars_[kind].widget = widget;
        widget->installEventFilter(this);
        QObject::connect(widget, &QAbstractSlider::actionTriggered, this, [this, kind](int action) { Triggered(kind, action); });
    }

    void Triggered(int kind, int action)
    {
        BarState& bar = bars_[kind];
        const auto request = std::find_if(std::begin(kRequests), std::end(kRequests),
                                          [action](const Request& r) { return r.action == action; });
        if (request == std::end(kRequests))
            return;
        // A drag leaves the thumb where the mouse holds it, so there is no reset as for the other
        // actions.
        if (request->code == SB_THUMBTRACK) {
            bar.trackPos = bar.widget->sliderPosition();
            Send(kind, SB_THUMBTRACK, bar.trackPos);
            return;
        }
        Send(kind, request->code, 0);
        // By now the program has had its chance to change `pos`. Qt moves the slider before it
        // emits this signal, so resetting it here shows the program's position; if the program
        // ignored the message, the thumb does not move.
        if (bars_[kind].widget)
            bars_[kind].widget->setSliderPosition(bars_[kind].pos);
    }

    void EndScroll(int kind)
    {
        BarState& bar = bars_[kind];
        // The final position is sent only after a drag; a released arrow or page area gets just
        // the end message, which follows in both cases.
        if (bar.widget->isSliderDown())
            Send(kind, SB_THUMBPOSITION, bar.trackPos);
        Send(kind, SB_ENDSCROLL, 0);
    }

    void UpdateWidget(int kind)
    {
        BarState& bar = bars_[kind];
        // The style follows `shown` even if the bar has no widget yet, so BarsOf and the program
        // read the current state from it.
        if (WindowObject* window = PeekWindowObject(handle_)) {
            const DWORD style = kind == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
            window->style = bar.shown ? (window->style | style) : (window->style & ~style);
        }
        if (!bar.widget && bar.shown)
            MakeWidget(kind);
        if (!bar.widget)
            return;
        // Keeps the widget from emitting range and value signals while the program's own values
        // are copied to it.
        const QSignalBlocker quiet(bar.widget);
        bar.widget->setRange(bar.min, MaxPosition(bar));
        bar.widget->setPageStep(static_cast<int>(std::max<UINT>(bar.page, 1)));
        // During a drag the thumb stays under the mouse, even if the program sets a position in
        // its SB_THUMBTRACK handler.
        if (!bar.widget->isSliderDown())
            bar.widget->setValue(bar.pos);
        bar.widget->setEnabled(Scrollable(bar));
        Layout();
    }

    void Layout()
    {
        const QWidget* window = static_cast<const QWidget*>(parent());
        const QSize space = Space();
        if (QScrollBar* vertical = bars_[SB_VERT].widget) {
            // Each bar stops short of the other, leaving the corner free. In a 200 by 100 window
            // with 16-pixel bars, the vertical one sits at x 184 and is 84 high.
            vertical->setGeometry(window->width() - space.width(), 0, space.width(), window->height() - space.height());
            vertical->setVisible(bars_[SB_VERT].shown);
            // Child widgets added later would otherwise lie over the bar.
            vertical->raise();
        }
        if (QScrollBar* horizontal = bars_[SB_HORZ].widget) {
            horizontal->setGeometry(0, window->height() - space.height(), window->width() - space.width(), space.height());
            horizontal->setVisible(bars_[SB_HORZ].shown);
            horizontal->raise();
        }
    }

    void ClientChanged()
    {
        if (WindowObject* window = PeekWindowObject(handle_))
            TellSize(*window);
    }

    HWND handle_;
    // Indexed by SB_HORZ (0) and SB_VERT (1). Other bar numbers must be refused by IsWindowBar
    // before Bar() is called.
    std::array<BarState, 2> bars_;
};

// A class that creates its own widget, such as a control, gets no bars laid over it; a window
// without a class does.
bool TakesBars(const WindowObject& window)
{
    return window.widget && (!window.windowClass || !window.windowClass->createWidget);
}

ScrollBars* FindBars(WindowObject& window)
{
    return window.widget ? ChildObject<ScrollBars>(*window.widget) : nullptr;
}

// The window's bars; made for a window that has the style or is given a bar now.
ScrollBars* BarsOf(WindowObject& window, bool make)
{
    ScrollBars* bars = FindBars(window);
    if (!bars && TakesBars(window) && (make || (window.style & (WS_VSCROLL | WS_HSCROLL))))
        bars = new ScrollBars(window);
    return bars;
}

bool IsWindowBar(int kind) { return kind == SB_HORZ || kind == SB_VERT; }

} // namespace

void ShowControlBar(WindowObject& window, QAbstractScrollArea& area, int kind, bool show)
{
    const Qt::ScrollBarPolicy policy = show ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    const DWORD style = kind == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
    window.style = show ? window.style | style : window.style & ~style;
    kind == SB_VERT ? area.setVerticalScrollBarPolicy(policy) : area.setHorizontalScrollBarPolicy(policy);
    QScrollBar* bar = kind == SB_VERT ? area.verticalScrollBar() : area.horizontalScrollBar();
    constexpr const char* kFollowsRange = "platformEnabledByRange";
    // The property marks the bar as connected, so repeated calls do not add a further connection
    // each time.
    if (!bar->property(kFollowsRange).toBool()) {
        bar->setProperty(kFollowsRange, true);
        QObject::connect(bar, &QScrollBar::rangeChanged, bar, [bar](int min, int max) { bar->setEnabled(max > min); });
    }
    // The connection reacts only to later range changes, so the present range is applied here.
    bar->setEnabled(bar->maximum() > bar->minimum());
}

QSize ScrollBarSpace(WindowObject& window)
{
    // May create the bars of a window that has the style but was not asked before.
    const ScrollBars* bars = BarsOf(window, false);
    return bars ? bars->Space() : QSize(0, 0);
}

} // namespace platform::window

using namespace platform::window;

int WINAPI SetScrollInfo(HWND hwnd, int nBar, LPCSCROLLINFO lpsi, BOOL)
{
    WindowObject* window = FindWindowObject(hwnd);
    if (!window)
        return 0;
    ScrollBars* bars = IsWindowBar(nBar) && lpsi && lpsi->cbSize == sizeof(SCROLLINFO) ? BarsOf(*window, true) : nullptr;
    if (!bars)
        return platform::Fail(ERROR_INVALID_PARAMETER, 0);
    BarState& bar = bars->Bar(nBar);
    if (lpsi->fMask & SIF_RANGE) {
        bar.min = lpsi->nMin;
        // A maximum below the minimum is raised to it, so the range has at least one position and
        // the clamps below have valid bounds.
        bar.max = std::max(lpsi->nMin, lpsi->nMax);
    }
    if (lpsi->fMask & SIF_PAGE)
        bar.page = lpsi->nPage;
    // Done even if only the range changed, and before the position, whose limit depends on the
    // page. For 0 to 99, page 500 becomes 100.
    bar.page = static_cast<UINT>(std::min<long long>(bar.page, RangeSize(bar)));
    if (lpsi->fMask & SIF_POS)
        bar.pos = lpsi->nPos;
    // With range 0 to 99 and page 10, a wanted position of 95 becomes 90, and that is the value
    // returned.
    bar.pos = std::clamp(bar.pos, bar.min, MaxPosition(bar));
    bars->Apply(nBar, (lpsi->fMask & SIF_DISABLENOSCROLL) != 0);
    return bar.pos;
}

BOOL WINAPI GetScrollInfo(HWND hwnd, int nBar, LPSCROLLINFO lpsi)
{
    WindowObject* window = FindWindowObject(hwnd);
    if (!window)
        return FALSE;
    if (!IsWindowBar(nBar) || !lpsi || lpsi->cbSize != sizeof(SCROLLINFO))
        return platform::Fail(ERROR_INVALID_PARAMETER);
    // Asking does not give a window bars it has no style for; that case has its own error, which
    // SetScrollPos relies on. Fields outside the mask keep the caller's values.
    ScrollBars* bars = BarsOf(*window, false);
    if (!bars)
        return platform::Fail(ERROR_NO_SCROLLBARS);
    const BarState& bar = bars->Bar(nBar);
    if (lpsi->fMask & SIF_RANGE) {
        lpsi->nMin = bar.min;
        lpsi->nMax = bar.max;
    }
    if (lpsi->fMask & SIF_PAGE)
        lpsi->nPage = bar.page;
    if (lpsi->fMask & SIF_POS)
        lpsi->nPos = bar.pos;
    // Outside a drag the tracked position would be stale, so the set position is given.
    if (lpsi->fMask & SIF_TRACKPOS)
        lpsi->nTrackPos = bar.widget && bar.widget->isSliderDown() ? bar.trackPos : bar.pos;
    return TRUE;
}

int WINAPI SetScrollPos(HWND hWnd, int nBar, int nPos, BOOL bRedraw)
{
    SCROLLINFO info{static_cast<UINT>(sizeof(SCROLLINFO)), SIF_POS, 0, 0, 0, 0, 0};
    // A window without bars yet is no failure: the previous position counts as 0 and SetScrollInfo
    // makes the bars. Other errors stop here.
    if (!GetScrollInfo(hWnd, nBar, &info) && GetLastError() != ERROR_NO_SCROLLBARS)
        return 0;
    const int previous = info.nPos;
    info.nPos = nPos;
    SetScrollInfo(hWnd, nBar, &info, bRedraw);
    return previous;
}

int WINAPI GetScrollPos(HWND hWnd, int nBar)
{
    SCROLLINFO info{static_cast<UINT>(sizeof(SCROLLINFO)), SIF_POS, 0, 0, 0, 0, 0};
    return GetScrollInfo(hWnd, nBar, &info) ? info.nPos : 0;
}

BOOL WINAPI ShowScrollBar(HWND hWnd, int wBar, BOOL bShow)
{
    WindowObject* window = FindWindowObject(hWnd);
    if (!window)
        return FALSE;
    const bool known = IsWindowBar(wBar) || wBar == SB_BOTH;
    // A control with a Qt scroll area uses that area's own bars; other windows get the overlaid
    // ones. A control that has neither fails below.
    auto* area = TakesBars(*window) ? nullptr : qobject_cast<QAbstractScrollArea*>(window->widget.data());
    ScrollBars* bars = known && !area ? BarsOf(*window, true) : nullptr;
    if (!known || (!area && !bars))
        return platform::Fail(ERROR_INVALID_PARAMETER);
    // With SB_BOTH the bars change one after the other, so an ordinary window may be told of its
    // size twice.
    for (int kind : {SB_HORZ, SB_VERT})
        if (wBar == kind || wBar == SB_BOTH)
            area ? ShowControlBar(*window, *area, kind, bShow != FALSE) : bars->Show(kind, bShow != FALSE);
    return TRUE;
}
