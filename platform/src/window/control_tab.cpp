// The tab control over a tab bar that fills the control's window: the tabs run along its top and the
// rest is the display area for the pages. A click on another tab asks the parent with TCN_SELCHANGING
// before the tab changes and tells it with TCN_SELCHANGE after. With TCS_TOOLTIPS a tool tip has a tool
// per tab whose text the parent gives (TTN_GETDISPINFOA passed on to it).
#include "window/custom_draw.h"
#include "window/window_class.h"
#include "window/window_table.h"

#include <QMouseEvent>
#include <QTabBar>

namespace platform::window {
namespace {

constexpr int kParamRole = Qt::UserRole;
constexpr int kFrame = 2;  // pixels between the display area and the control's edges

// Adds to QTabBar the window handle it stands for, so its events can become notifications to the
// parent. A user's tab change sends both notices; a change made by the message handlers raises
// `quiet` first and sends none.
class TabControl final : public QTabBar {
public:
    TabControl(HWND handle, QWidget* parent) : QTabBar(parent), handle(handle)
    {
        setExpanding(false);
        setDrawBase(true);
    }

    const HWND handle;
    int quiet = 0;  // depth of the layer's own changes, which notify nothing
    HWND toolTip = nullptr;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // tabAt gives -1 beside the tabs. The parent is asked only for a left press on a tab that
        // is not current; a nonzero answer drops the press before QTabBar sees it, so the current
        // tab stays and no TCN_SELCHANGE follows.
        const int tab = tabAt(event->position().toPoint());
        WindowObject* window = PeekWindowObject(handle);
        if (event->button() == Qt::LeftButton && tab >= 0 && tab != currentIndex() && window) {
            NMHDR asking{};
            if (SendNotify(*window, TCN_SELCHANGING, asking))
                return;
        }
        QTabBar::mousePressEvent(event);
    }
};

TabControl* TabsOf(const WindowObject& window)
{
    // Null when the window's widget is missing or is not a TabControl; TabProcedure relies on that
    // to fall back to the default procedure.
    return dynamic_cast<TabControl*>(window.widget.data());
}

QWidget* CreateTabs(WindowObject& window, const CREATESTRUCTA&, QWidget* parent)
{
    auto* tabs = new TabControl(window.handle, parent);
    // The window object is looked up by handle at each signal instead of being captured, because
    // the signal can come when the handle has no object any more.
    QObject::connect(tabs, &QTabBar::currentChanged, [tabs] {
        WindowObject* changed = PeekWindowObject(tabs->handle);
        if (changed && !tabs->quiet) {
            NMHDR notice{};
            SendNotify(*changed, TCN_SELCHANGE, notice);
        }
    });
    return tabs;
}

// The row of tabs; a control without tabs has none, and its display area starts below the frame.
int TabRowHeight(const TabControl& tabs)
{
    return tabs.count() > 0 ? tabs.tabRect(0).height() : 0;
}

// Window rectangle to display area (larger FALSE) or back.
void AdjustRect(const TabControl& tabs, bool larger, RECT& rect)
{
    // With a row 24 pixels high, top is 26: the window rectangle (0, 0, 200, 100) gives the
    // display area (2, 26, 198, 98), and with `larger` that area gives the window rectangle back.
    const int top = TabRowHeight(tabs) + kFrame;
    const int sign = larger ? -1 : 1;
    rect.left += sign * kFrame;
    rect.right -= sign * kFrame;
    rect.top += sign * top;
    rect.bottom -= sign * kFrame;
}

bool ValidTab(const TabControl& tabs, WPARAM index)
{
    // WPARAM is unsigned, so the index is compared as a signed number; a caller's -1 is then
    // refused as negative.
    return static_cast<INT_PTR>(index) >= 0 && static_cast<INT_PTR>(index) < tabs.count();
}

LRESULT Insert(TabControl& tabs, WPARAM index, const TCITEMA* item)
{
    if (!item)
        return -1;
    // An index out of range is moved to the nearest end: with 3 tabs, 99 appends at 3 and -1
    // inserts at 0. The result is the position really used.
    const int at = std::clamp(static_cast<int>(static_cast<INT_PTR>(index)), 0, tabs.count());
    // QTabBar makes the first tab inserted into an empty bar current and emits currentChanged at
    // once; the raised count keeps that from reaching the parent as TCN_SELCHANGE.
    ++tabs.quiet;
    const bool first = tabs.count() == 0;
    tabs.insertTab(at, (item->mask & TCIF_TEXT) && item->pszText ? QtText(item->pszText) : QString());
    // The caller's value lives in the tab's data, so it moves with the tab when others are
    // inserted or removed. GetItem reads 0 for a tab that never got one.
    if (item->mask & TCIF_PARAM)
        tabs.setTabData(at, QVariant::fromValue(static_cast<qlonglong>(item->lParam)));
    if (first)
        tabs.setCurrentIndex(0);
    --tabs.quiet;
    return at;
}

LRESULT GetItem(const TabControl& tabs, WPARAM index, TCITEMA* item)
{
    if (!item || !ValidTab(tabs, index))
        return FALSE;
    const int at = static_cast<int>(index);
    // Only the fields named in the mask are written; the rest of the caller's structure stays as
    // it was.
    if (item->mask & TCIF_TEXT)
        CopyAnsi(tabs.tabText(at), item->pszText, item->cchTextMax);
    if (item->mask & TCIF_PARAM)
        item->lParam = static_cast<LPARAM>(tabs.tabData(at).toLongLong());
    return TRUE;
}

LRESULT SetItem(TabControl& tabs, WPARAM index, const TCITEMA* item)
{
    if (!item || !ValidTab(tabs, index))
        return FALSE;
    const int at = static_cast<int>(index);
    // A null text pointer leaves the label unchanged, unlike in Insert, where it gives an empty
    // one.
    if ((item->mask & TCIF_TEXT) && item->pszText)
        tabs.setTabText(at, QtText(item->pszText));
    if (item->mask & TCIF_PARAM)
        tabs.setTabData(at, QVariant::fromValue(static_cast<qlonglong>(item->lParam)));
    return TRUE;
}

void CreateTabTips(HWND handle, TabControl& tabs, const CREATESTRUCTA& create)
{
    if (create.style & TCS_TOOLTIPS)
        tabs.toolTip = CreateWindowExA(0, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                       CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, handle, nullptr, nullptr, nullptr);
}

// One tool per tab over the tab's current rectangle, then the mouse message.
void RelayToTabTips(HWND handle, const TabControl& tabs, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Covers a control without TCS_TOOLTIPS as well as a tool tip window that has been destroyed
    // since its handle was stored.
    if (!IsWindow(tabs.toolTip))
        return;
    const int tools = static_cast<int>(SendMessageA(tabs.toolTip, TTM_GETTOOLCOUNT, 0, 0));
    // Runs to the larger of the two counts so that tools of removed tabs go too: with 5 tools and
    // 3 tabs, 0 to 2 are added again and 3 and 4 are deleted. Adding a tool with a known window
    // and id replaces it, which refreshes its rectangle without a duplicate.
    for (int index = 0; index < std::max(tools, tabs.count()); ++index) {
        TOOLINFOA tool{};
        tool.cbSize = sizeof tool;
        tool.hwnd = handle;
        tool.uId = static_cast<UINT_PTR>(index);
        // The tip asks for the text when it needs it, through a WM_NOTIFY to this control whose id
        // is the tab index.
        tool.lpszText = LPSTR_TEXTCALLBACKA;
        tool.rect = RectOf(tabs.tabRect(index));
        SendMessageA(tabs.toolTip, index < tabs.count() ? TTM_ADDTOOLA : TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    }
    // The tool tip's Relay reads only the window, message and lParam, so time and point can stay
    // zero.
    MSG relayed{handle, message, wParam, lParam, 0, {}};
    SendMessageA(tabs.toolTip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
}

LRESULT TabMessage(HWND handle, TabControl& tabs, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Done before the switch so that the tools match the present tabs; the mouse message itself
    // still goes on to the default procedure.
    if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST)
        RelayToTabTips(handle, tabs, message, wParam, lParam);
    switch (message) {
    case WM_CREATE:
        CreateTabTips(handle, tabs, *reinterpret_cast<const CREATESTRUCTA*>(lParam));
        return 0;
    case WM_NOTIFY:
        // The same lParam is passed on, so the text the parent writes lands in the structure that
        // the tool tip's AskText is waiting to read.
        if (tabs.toolTip && reinterpret_cast<const NMHDR*>(lParam)->hwndFrom == tabs.toolTip)
            return SendMessageA(GetParent(handle), WM_NOTIFY, wParam, lParam);
        return 0;
    case TCM_GETTOOLTIPS:
        return reinterpret_cast<LRESULT>(tabs.toolTip);
    case TCM_SETTOOLTIPS:
        tabs.toolTip = reinterpret_cast<HWND>(wParam);
        return 0;
    case TCM_INSERTITEMA:
        return Insert(tabs, wParam, reinterpret_cast<const TCITEMA*>(lParam));
    case TCM_GETITEMA:
        return GetItem(tabs, wParam, reinterpret_cast<TCITEMA*>(lParam));
    case TCM_SETITEMA:
        return SetItem(tabs, wParam, reinterpret_cast<const TCITEMA*>(lParam));
    case TCM_GETITEMCOUNT:
        return tabs.count();
    case TCM_DELETEITEM:
        if (!ValidTab(tabs, wParam))
            return FALSE;
        // Removing the current tab makes QTabBar choose another and emit currentChanged, which
        // must not look like a user's selection.
        ++tabs.quiet;
        tabs.removeTab(static_cast<int>(wParam));
        --tabs.quiet;
        return TRUE;
    case TCM_DELETEALLITEMS:
        ++tabs.quiet;
        // The later tabs move down at each removal, so index 0 is removed until none is left.
        while (tabs.count() > 0)
            tabs.removeTab(0);
        --tabs.quiet;
        return TRUE;
    case TCM_GETCURSEL:
        return tabs.currentIndex();
    case TCM_SETCURSEL: {
        if (!ValidTab(tabs, wParam))
            return -1;
        // Read before the change, since the result is the tab that was current; it is -1 if there
        // was none. Neither TCN_SELCHANGING nor TCN_SELCHANGE is sent for a selection made by
        // message.
        const int previous = tabs.currentIndex();
        ++tabs.quiet;
        tabs.setCurrentIndex(static_cast<int>(wParam));
        --tabs.quiet;
        return previous;
    }
    case TCM_GETITEMRECT:
        if (!ValidTab(tabs, wParam) || !lParam)
            return FALSE;
        *reinterpret_cast<RECT*>(lParam) = RectOf(tabs.tabRect(static_cast<int>(wParam)));
        return TRUE;
    case TCM_ADJUSTRECT:
        if (lParam)
            AdjustRect(tabs, wParam != 0, *reinterpret_cast<RECT*>(lParam));
        return 0;
    // In a dialog the arrow keys then go to the control instead of moving the focus.
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    default:
        return DefWindowProcA(handle, message, wParam, lParam);
    }
}

LRESULT CALLBACK TabProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowObject* window = PeekWindowObject(handle);
    TabControl* tabs = window ? TabsOf(*window) : nullptr;
    if (!tabs)
        return DefWindowProcA(handle, message, wParam, lParam);
    return TabMessage(handle, *tabs, message, wParam, lParam);
}

} // namespace

const WindowClass& TabControlClass()
{
    static const WindowClass tabs{WC_TABCONTROLA, 0, TabProcedure, 0, CreateTabs, nullptr, nullptr};
    return tabs;
}

} // namespace platform::window
