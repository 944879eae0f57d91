// The tool tip control ("tooltips_class32"). Tools are rectangles of windows (or whole windows with
// TTF_IDISHWND). A tip shows after the initial delay when relayed mouse moves rest on a tool, and hides
// after the automatic-pop delay, when the pointer leaves the tool or at a button press. A tracking tool
// is shown at once at the tracking position by TTM_TRACKACTIVATE and stays until deactivated.
#include "window/control_notify.h"
#include "window/control_tooltip_widget.h"
#include "window/window_class.h"
#include "window/window_pointer.h"
#include "window/window_table.h"

#include "kernel/fail.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace platform::window {
namespace {

constexpr UINT_PTR kShowTimer = 1;
constexpr UINT_PTR kPopTimer = 2;
constexpr int kInitialDelay = 500;
constexpr int kAutoPopFactor = 10;  // the automatic-pop delay in initial delays
constexpr int kCursorHeight = 20;   // a hover tip is shown this far below the pointer
constexpr std::size_t kMaxTitle = 99;

// The control's own copy of a TOOLINFOA. The text is copied as well, so the caller's buffer need
// not outlive TTM_ADDTOOLA.
struct Tool {
    UINT flags = 0;
    HWND window = nullptr;
    UINT_PTR id = 0;
    RECT rect{};
    std::string text;
    // While true, `text` is not used and AskText asks the tool's window each time; an answer with
    // TTF_DI_SETITEM ends this.
    bool callback = false;
    LPARAM lParam = 0;

    // With TTF_IDISHWND the id is itself the handle of the window under the pointer, while
    // `window` still receives the notifications.
    HWND Watched() const { return (flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(id) : window; }
};

// What identifies a tool. The hovered and tracked tools are kept as keys and not as pointers,
// because adding or deleting tools moves the elements of the vector.
struct ToolKey {
    HWND window;
    UINT_PTR id;
    bool operator==(const ToolKey&) const = default;
};

// The tip's window together with its tools and state. One window serves both the hover tip and the
// tracking tip, and a tracked tool takes precedence: while there is one, hover timers show nothing
// and HideHover leaves the window up.
class ToolTip final : public ToolTipWidget {
public:
    explicit ToolTip(HWND handle) : handle(handle) {}

    const HWND handle;
    std::vector<Tool> tools;
    bool active = true;
    int maxWidth = -1;
    std::string title;
    int icon = TTI_NONE;
    int initialDelay = kInitialDelay;
    int autoPopDelay = kInitialDelay * kAutoPopFactor;
    std::optional<ToolKey> hovered;  // the tool the pointer rests on
    bool popped = false;             // the hovered tool's tip was shown or refused until the pointer leaves it
    QPoint pointer;                  // the last relayed point, on the screen
    QPoint anchor;                   // where the tip on screen was placed
    std::optional<ToolKey> tracked;  // the tracking tool shown
    QPoint trackPosition;

    // Null for an empty key or a tool deleted since. The pointer holds only until `tools` next
    // grows or shrinks.
    Tool* Find(const std::optional<ToolKey>& key)
    {
        if (!key)
            return nullptr;
        const auto found = std::find_if(tools.begin(), tools.end(),
                                        [&](const Tool& tool) { return ToolKey{tool.window, tool.id} == *key; });
        return found == tools.end() ? nullptr : &*found;
    }
};

ToolTip* ToolTipOf(const WindowObject& window)
{
    return dynamic_cast<ToolTip*>(window.widget.data());
}

QWidget* CreateToolTip(WindowObject& window, const CREATESTRUCTA&, QWidget*)
{
    return new ToolTip(window.handle);
}

// A tool from the caller's TOOLINFOA, read no further than its cbSize; false for too small a one.
bool ReadToolKey(const TOOLINFOA* info, ToolKey& key)
{
    if (!info || info->cbSize < TTTOOLINFOA_V1_SIZE)
        return false;
    key = ToolKey{info->hwnd, info->uId};
    return true;
}

// Without TTS_NOPREFIX a single '&' is dropped and "&&" shows one.
std::string Shown(const WindowObject& window, const std::string& text)
{
    if (window.style & TTS_NOPREFIX)
        return text;
    std::string shown;
    // "Save && E&xit" becomes "Save & Exit": the pair adds one '&' and skips the second, the one
    // before 'x' is dropped. A single '&' at the end is dropped too.
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '&')
            shown += text[at];
        else if (at + 1 < text.size() && text[at + 1] == '&')
            shown += text[++at];
    }
    return shown;
}

std::string AskText(const ToolTip& tip, Tool& tool)
{
    if (!tool.callback)
        return tool.text;
    NMTTDISPINFOA info{};
    info.hdr = NMHDR{tip.handle, tool.id, TTN_GETDISPINFOA};
    // The owner may fill szText or point lpszText at a string of its own; starting at szText lets
    // the code below tell which it did.
    info.lpszText = info.szText;
    info.uFlags = tool.flags;
    info.lParam = tool.lParam;
    SendMessageA(tool.window, WM_NOTIFY, static_cast<WPARAM>(tool.id), reinterpret_cast<LPARAM>(&info));
    std::string text;
    // The length is bounded by the buffer, since an owner that fills it completely may leave no
    // terminator.
    if (info.lpszText == info.szText)
        text.assign(info.szText, strnlen(info.szText, sizeof info.szText));
    else if (info.lpszText && !IS_INTRESOURCE(info.lpszText) && info.lpszText != LPSTR_TEXTCALLBACKA)
        text = info.lpszText;
    // The owner asks for its answer to be kept, so later calls return the stored text without
    // sending a notification.
    if (info.uFlags & TTF_DI_SETITEM) {
        tool.text = text;
        tool.callback = false;
    }
    return text;
}

void Show(ToolTip& tip, const WindowObject& window, Tool& tool, QPoint anchor)
{
    TipContent content;
    content.title = QtText(tip.title);
    content.icon = tip.icon;
    content.text = QtText(Shown(window, AskText(tip, tool)));
    content.balloon = (window.style & TTS_BALLOON) != 0;
    content.maxWidth = tip.maxWidth;
    // Remembered so that Refresh can show a changed hover tip in the same place, though the
    // pointer has moved since.
    tip.anchor = anchor;
    tip.ShowTip(content, anchor, (tool.flags & TTF_CENTERTIP) != 0);
}

void HideHover(ToolTip& tip)
{
    KillTimer(tip.handle, kShowTimer);
    KillTimer(tip.handle, kPopTimer);
    // The timers stop in either case, but a tracking tip shares this window and must stay on
    // screen.
    if (!tip.tracked)
        tip.hide();
}

void HideAll(ToolTip& tip)
{
    // Must come before HideHover, which does not hide the window while a tool is tracked.
    tip.tracked.reset();
    HideHover(tip);
}

// The tool of the relayed message's window under its point.
std::optional<ToolKey> ToolAt(const ToolTip& tip, const MSG& message)
{
    const POINT at{GET_X_LPARAM(message.lParam), GET_Y_LPARAM(message.lParam)};
    for (const Tool& tool : tip.tools) {
        // Tracking tools never react to the pointer; they are shown only by TrackActivate. Among
        // overlapping tools the one added first wins.
        if ((tool.flags & TTF_TRACK) || tool.Watched() != message.hwnd)
            continue;
        RECT area = tool.rect;
        // A whole-window tool ignores its stored rectangle and uses the window's present client
        // area, so it follows a resize.
        if (tool.flags & TTF_IDISHWND)
            GetClientRect(message.hwnd, &area);
        if (PtInRect(&area, at))
            return ToolKey{tool.window, tool.id};
    }
    return std::nullopt;
}

void Relay(ToolTip& tip, const MSG* message)
{
    if (!message || !tip.active)
        return;
    if (message->message != WM_MOUSEMOVE) {
        // The range runs from the left button's press to the last mouse message, so releases and
        // the wheel hide the tip too. Setting `popped` keeps it from coming back while the pointer
        // stays on the same tool.
        if (message->message >= WM_LBUTTONDOWN && message->message <= WM_MOUSELAST) {
            HideHover(tip);
            tip.popped = true;
        }
        return;
    }
    POINT screen{GET_X_LPARAM(message->lParam), GET_Y_LPARAM(message->lParam)};
    ClientToScreen(message->hwnd, &screen);
    // Updated even when the tool is unchanged, so that the tip appears where the pointer is when
    // the delay ends, not where it entered.
    tip.pointer = QPoint(screen.x, screen.y);
    const std::optional<ToolKey> under = ToolAt(tip, *message);
    // Moves within one tool leave the timer alone: the initial delay counts from entering the tool
    // and is not restarted by each move.
    if (under == tip.hovered)
        return;
    HideHover(tip);
    tip.hovered = under;
    tip.popped = false;
    // Moving off all tools only hides the tip; moving from one tool straight to another starts a
    // full initial delay again.
    if (under)
        SetTimer(tip.handle, kShowTimer, static_cast<UINT>(tip.initialDelay), nullptr);
}

void OnTimer(ToolTip& tip, const WindowObject& window, WPARAM timer)
{
    // A window timer repeats until killed; killing it at its first message makes both delays run
    // once.
    KillTimer(tip.handle, timer);
    if (timer == kPopTimer) {
        HideHover(tip);
        tip.popped = true;
        return;
    }
    Tool* tool = tip.Find(tip.hovered);
    // The tool may have been deleted, the control deactivated or a tracking tip shown since the
    // timer was set.
    if (timer != kShowTimer || !tool || tip.popped || tip.tracked || !tip.active)
        return;
    tip.popped = true;
    // A pointer at (300, 200) puts a plain tip at (300, 220), clear of the cursor. A balloon takes
    // the point itself, because its stem points there.
    Show(tip, window, *tool, tip.pointer + QPoint(0, (window.style & TTS_BALLOON) ? 0 : kCursorHeight));
    SetTimer(tip.handle, kPopTimer, static_cast<UINT>(tip.autoPopDelay), nullptr);
}

// Shows the tip of the tool on screen again after its text, title or width changed.
void Refresh(ToolTip& tip, const WindowObject& window)
{
    if (!tip.isVisible())
        return;
    // The tracked tool comes first because it owns the window while it is set. The hover tip's pop
    // timer is not restarted, so a refresh does not prolong it.
    if (Tool* tool = tip.Find(tip.tracked))
        Show(tip, window, *tool, tip.trackPosition);
    else if (Tool* hovered = tip.Find(tip.hovered))
        Show(tip, window, *hovered, tip.anchor);
}

LRESULT AddTool(ToolTip& tip, const TOOLINFOA* info)
{
    ToolKey key{};
    if (!ReadToolKey(info, key) || !FindWindowObject(key.window))
        return FALSE;
    // IS_INTRESOURCE is true for a null pointer too, hence the first test: a tool without text is
    // accepted with an empty one, and only a string resource number is refused.
    if (info->lpszText && info->lpszText != LPSTR_TEXTCALLBACKA && IS_INTRESOURCE(info->lpszText))
        return Fail(ERROR_NOT_SUPPORTED, LRESULT{FALSE});
    Tool tool;
    tool.flags = info->uFlags;
    tool.window = info->hwnd;
    tool.id = info->uId;
    tool.rect = info->rect;
    tool.callback = info->lpszText == LPSTR_TEXTCALLBACKA;
    tool.text = info->lpszText && !tool.callback ? info->lpszText : "";
    // The smaller structure ends before lParam, so the field is read only when cbSize covers it.
    tool.lParam = info->cbSize >= TTTOOLINFOA_V2_SIZE ? info->lParam : 0;
    // A known key is replaced in place: the tool count and the hovered key stay the same, so a
    // caller such as the tab control can add its tools again at each mouse message without
    // upsetting a running delay.
    if (Tool* existing = tip.Find(key))
        *existing = tool;
    else
        tip.tools.push_back(tool);
    if (tool.flags & TTF_SUBCLASS)
        WatchMouseOf(tool.Watched(), tip.handle);
    return TRUE;
}

LRESULT DeleteTool(ToolTip& tip, const TOOLINFOA* info)
{
    ToolKey key{};
    if (!ReadToolKey(info, key))
        return 0;
    // An empty optional never equals a key, so this holds only for the tool in use. It is hidden
    // before it is erased, and `hovered` is cleared so that a tool added later with the same key
    // counts as newly entered.
    if (tip.tracked == key || tip.hovered == key) {
        HideAll(tip);
        tip.hovered.reset();
    }
    std::erase_if(tip.tools, [&](const Tool& tool) { return ToolKey{tool.window, tool.id} == key; });
    return 0;
}

Tool* ToolOf(ToolTip& tip, const TOOLINFOA* info)
{
    ToolKey key{};
    return ReadToolKey(info, key) ? tip.Find(key) : nullptr;
}

LRESULT CurrentTool(ToolTip& tip, TOOLINFOA* info)
{
    const Tool* tool = tip.Find(tip.tracked);
    // `hovered` is set as soon as the pointer enters, before the delay ends, so it counts as
    // current only while a tip is visible.
    if (!tool && tip.isVisible())
        tool = tip.Find(tip.hovered);
    if (!tool)
        return FALSE;
    // Without a structure the caller learns only whether there is a current tool.
    if (!info)
        return TRUE;
    if (info->cbSize < TTTOOLINFOA_V1_SIZE)
        return FALSE;
    info->uFlags = tool->flags;
    info->hwnd = tool->window;
    info->uId = tool->id;
    info->rect = tool->rect;
    info->hinst = nullptr;
    if (info->cbSize >= TTTOOLINFOA_V2_SIZE)
        info->lParam = tool->lParam;
    return TRUE;
}

LRESULT TrackActivate(ToolTip& tip, const WindowObject& window, bool activate, const TOOLINFOA* info)
{
    Tool* tool = ToolOf(tip, info);
    if (!tool)
        return 0;
    const ToolKey key{tool->window, tool->id};
    if (!activate) {
        // Deactivating a tool that is not the tracked one leaves the tip of the other on screen.
        if (tip.tracked == key)
            HideAll(tip);
        return 0;
    }
    if (!tip.active || !(tool->flags & TTF_TRACK))
        return 0;
    // Ends a hover tip and its timers before the tracking tool takes over the window. The tip then
    // appears at the last TTM_TRACKPOSITION, or at (0, 0) if none came.
    HideHover(tip);
    tip.tracked = key;
    Show(tip, window, *tool, tip.trackPosition);
    return 0;
}

LRESULT SetTitle(ToolTip& tip, const WindowObject& window, WPARAM icon, LPCSTR title)
{
    const std::string text = title ? title : "";
    // Both values are checked before either is stored, so a refused call leaves the old title and
    // icon.
    if (icon > TTI_ERROR || text.size() > kMaxTitle)
        return FALSE;
    tip.icon = static_cast<int>(icon);
    tip.title = text;
    Refresh(tip, window);
    return TRUE;
}

void SetDelay(ToolTip& tip, WPARAM which, LPARAM value)
{
    // Only the low word counts, read as signed: 40000 becomes -25536 and so selects the default,
    // as -1 does.
    const int given = static_cast<short>(LOWORD(value));
    const int delay = given < 0 ? kInitialDelay : given;
    switch (which) {
    case TTDT_AUTOMATIC:
        // A value of 200 gives an initial delay of 200 and an automatic-pop delay of 2000; -1
        // restores 500 and 5000.
        tip.initialDelay = delay;
        tip.autoPopDelay = delay * kAutoPopFactor;
        break;
    case TTDT_INITIAL:
        tip.initialDelay = delay;
        break;
    case TTDT_AUTOPOP:
        // A negative value means this delay's own default of 5000, not the 500 that `delay` holds
        // by now.
        tip.autoPopDelay = given < 0 ? kInitialDelay * kAutoPopFactor : given;
        break;
    default:
        break;
    }
}

LRESULT GetText(ToolTip& tip, WPARAM capacity, TOOLINFOA* info)
{
    Tool* tool = ToolOf(tip, info);
    // A callback tool is asked for its text here too, not only when shown. The capacity is capped
    // because a WPARAM above the int range could turn negative in the cast.
    if (tool && info->lpszText && capacity > 0)
        CopyAnsi(QtText(AskText(tip, *tool)), info->lpszText, static_cast<int>(std::min<WPARAM>(capacity, 0x7FFFFFFF)));
    return 0;
}

LRESULT ToolTipMessage(WindowObject& window, ToolTip& tip, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case TTM_ACTIVATE:
        tip.active = wParam != 0;
        if (!tip.active) {
            HideAll(tip);
            tip.hovered.reset();  // the next move over a tool starts afresh
        }
        return 0;
    case TTM_ADDTOOLA:
        return AddTool(tip, reinterpret_cast<const TOOLINFOA*>(lParam));
    case TTM_DELTOOLA:
        return DeleteTool(tip, reinterpret_cast<const TOOLINFOA*>(lParam));
    case TTM_NEWTOOLRECTA:
        if (Tool* tool = ToolOf(tip, reinterpret_cast<const TOOLINFOA*>(lParam)))
            tool->rect = reinterpret_cast<const TOOLINFOA*>(lParam)->rect;
        return 0;
    case TTM_UPDATETIPTEXTA:
        if (Tool* tool = ToolOf(tip, reinterpret_cast<const TOOLINFOA*>(lParam))) {
            const LPSTR text = reinterpret_cast<const TOOLINFOA*>(lParam)->lpszText;
            tool->callback = text == LPSTR_TEXTCALLBACKA;
            // The callback marker, a resource number and a null pointer all leave the stored text
            // empty; only a real string is copied.
            tool->text = text && !tool->callback && !IS_INTRESOURCE(text) ? text : "";
            Refresh(tip, window);
        }
        return 0;
    case TTM_GETTEXTA:
        return GetText(tip, wParam, reinterpret_cast<TOOLINFOA*>(lParam));
    case TTM_GETTOOLCOUNT:
        return static_cast<LRESULT>(tip.tools.size());
    case TTM_GETCURRENTTOOLA:
        return CurrentTool(tip, reinterpret_cast<TOOLINFOA*>(lParam));
    case TTM_RELAYEVENT:
        Relay(tip, reinterpret_cast<const MSG*>(lParam));
        return 0;
    case TTM_TRACKACTIVATE:
        return TrackActivate(tip, window, wParam != 0, reinterpret_cast<const TOOLINFOA*>(lParam));
    case TTM_TRACKPOSITION:
        // Kept even when nothing is tracked, for the next activation. The two words are signed, so
        // positions left of or above the primary screen work.
        tip.trackPosition = QPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        if (Tool* tool = tip.Find(tip.tracked))
            Show(tip, window, *tool, tip.trackPosition);
        return 0;
    case TTM_SETDELAYTIME:
        SetDelay(tip, wParam, lParam);
        return 0;
    case TTM_GETDELAYTIME:
        return wParam == TTDT_AUTOPOP ? tip.autoPopDelay : tip.initialDelay;
    case TTM_SETMAXTIPWIDTH: {
        const int previous = tip.maxWidth;
        tip.maxWidth = static_cast<int>(lParam);
        Refresh(tip, window);
        return previous;
    }
    case TTM_GETMAXTIPWIDTH:
        return tip.maxWidth;
    case TTM_POP:
        HideAll(tip);
        // `hovered` is kept, so the tip stays away until the pointer leaves the tool and enters
        // one again.
        tip.popped = true;
        return 0;
    case TTM_SETTITLEA:
        return SetTitle(tip, window, wParam, reinterpret_cast<LPCSTR>(lParam));
    case WM_TIMER:
        OnTimer(tip, window, wParam);
        return 0;
    case WM_DESTROY:
        StopWatchingMouse(tip.handle);
        return 0;
    default:
        return DefWindowProcA(window.handle, message, wParam, lParam);
    }
}

LRESULT CALLBACK ToolTipProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowObject* window = PeekWindowObject(handle);
    ToolTip* tip = window ? ToolTipOf(*window) : nullptr;
    if (!tip)
        return DefWindowProcA(handle, message, wParam, lParam);
    return ToolTipMessage(*window, *tip, message, wParam, lParam);
}

} // namespace

const WindowClass& ToolTipClass()
{
    static const WindowClass toolTips{TOOLTIPS_CLASSA, 0, ToolTipProcedure, 0, CreateToolTip, nullptr, nullptr};
    return toolTips;
}

} // namespace platform::window
