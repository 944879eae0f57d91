// The combo box over the layer's combo widget (control_combo_box.h). An editable combo (CBS_DROPDOWN,
// CBS_SIMPLE) has a child window of the edit class around the widget's own line edit, with the
// identifier 1001, so it can be subclassed; the combo is the first to subclass it, and takes from it
// the keys that work the list (F4, Alt+Up and Alt+Down, Up, Down, Page Up and Page Down, and Enter and
// Escape while the list is open), so that the list never takes what the user types into the edit. The
// edit's notifications come to the combo, which turns them into CBN_ codes for its parent.
// Notifications follow what the user does: CB_SETCURSEL and WM_SETTEXT send none. A drop-down combo
// (CBS_DROPDOWN, CBS_DROPDOWNLIST) is one field high, from its font; the height it is given is its
// drop-down list's.
#include "window/control_combo_box.h"
#include "window/control_notify.h"
#include "window/window_class.h"
#include "window/window_table.h"

#include <QLineEdit>

#include <algorithm>
#include <cstring>

namespace platform::window {
namespace {

constexpr int kEditId = 1001;

ComboBox* ComboOf(const WindowObject& window)
{
    return dynamic_cast<ComboBox*>(window.widget.data());
}

ComboBox* ComboOf(HWND handle)
{
    const WindowObject* window = PeekWindowObject(handle);
    return window ? ComboOf(*window) : nullptr;
}

bool IsEditable(DWORD style)
{
    return (style & 0x3) != CBS_DROPDOWNLIST;
}

bool DropsDown(DWORD style)
{
    return (style & 0x3) != CBS_SIMPLE;
}

// A drop-down combo's window is its field, as high as its font asks; the list shows as many items as
// the rest of the given height holds.
void FitField(ComboBox& combo)
{
    const int field = combo.sizeHint().height();
    combo.setFixedHeight(field);
    const int item = std::max(combo.fontMetrics().height(), 1);
    combo.setMaxVisibleItems(std::max((combo.listHeight - field) / item, 1));
}

QWidget* CreateCombo(WindowObject& window, const CREATESTRUCTA& create, QWidget* parent)
{
    const auto style = static_cast<DWORD>(create.style);
    auto* combo = new ComboBox(window.handle, parent, IsEditable(style), DropsDown(style));
    if (DropsDown(style)) {
        combo->listHeight = std::max(create.cy, 0);
        FitField(*combo);
    }
    return combo;
}

std::string ComboText(const WindowObject& window)
{
    ComboBox* combo = ComboOf(window);
    if (!combo)
        return {};
    if (combo->lineEdit())
        return AnsiText(combo->lineEdit()->text());
    return combo->Selection() >= 0 ? AnsiText(combo->itemText(combo->Selection())) : std::string();
}

// A drop-down list selects the item of that text.
void SetComboText(WindowObject& window, const std::string& text)
{
    ComboBox* combo = ComboOf(window);
    if (!combo)
        return;
    ComboEditQuiet quiet;
    if (combo->lineEdit())
        combo->lineEdit()->setText(QtText(text));
    else
        combo->SetSelection(combo->Find(QtText(text), -1, true));
}

QString ItemOf(LPARAM text)
{
    return QtText(text ? reinterpret_cast<LPCSTR>(text) : "");
}

int SortedPosition(const QComboBox& combo, const QString& text)
{
    int at = 0;
    while (at < combo.count() && combo.itemText(at).compare(text, Qt::CaseInsensitive) <= 0)
        ++at;
    return at;
}

LRESULT Insert(const WindowObject& window, ComboBox& combo, WPARAM index, LPARAM text, bool append)
{
    const QString item = ItemOf(text);
    const int count = combo.count();
    int at = static_cast<int>(static_cast<INT_PTR>(index));
    if (append)
        at = (window.style & CBS_SORT) ? SortedPosition(combo, item) : count;
    else if (at == -1)
        at = count;
    if (at < 0 || at > count)
        return CB_ERR;
    ComboEditQuiet quiet;
    combo.insertItem(at, item);
    return at;
}

bool ValidIndex(const QComboBox& combo, WPARAM index)
{
    return static_cast<INT_PTR>(index) >= 0 && static_cast<INT_PTR>(index) < combo.count();
}

// The search of CB_FINDSTRING and its kin starts after the item given, or at the top for -1.
LRESULT Find(const ComboBox& combo, WPARAM start, LPARAM text, bool exact)
{
    const int found = combo.Find(ItemOf(text), ValidIndex(combo, start) ? static_cast<int>(start) : -1, exact);
    return found < 0 ? CB_ERR : found;
}

// The edit shows the item selected; -1, or an index past the list, selects none and empties it.
LRESULT Select(ComboBox& combo, WPARAM index)
{
    const bool valid = ValidIndex(combo, index);
    combo.SetSelection(valid ? static_cast<int>(index) : -1);
    combo.ShowSelectionInEdit();
    return valid ? static_cast<LRESULT>(index) : CB_ERR;
}

LRESULT CopyItemText(const QComboBox& combo, WPARAM index, LPARAM buffer)
{
    if (!ValidIndex(combo, index) || !buffer)
        return CB_ERR;
    const std::string text = AnsiText(combo.itemText(static_cast<int>(index)));
    std::memcpy(reinterpret_cast<char*>(buffer), text.c_str(), text.size() + 1);
    return static_cast<LRESULT>(text.size());
}

HWND EditChild(const WindowObject& window)
{
    for (HWND child : window.children)
        if (GetDlgCtrlID(child) == kEditId)
            return child;
    return nullptr;
}

bool HasFocus(HWND handle, const WindowObject& window)
{
    const HWND focus = GetFocus();
    return focus && (focus == handle || focus == EditChild(window));
}

// The dialog manager asking whether the control takes Enter or Escape: the open list does.
bool OpenListTakes(const ComboBox& combo, LPARAM asked)
{
    const auto* message = reinterpret_cast<const MSG*>(asked);
    return combo.Dropped() && message && message->message == WM_KEYDOWN &&
           (message->wParam == VK_RETURN || message->wParam == VK_ESCAPE);
}

// The keys that work the list, at the combo; the edit of an editable combo hands them on.
void ListKey(ComboBox& combo, WPARAM key)
{
    const bool listOnly = !combo.lineEdit();
    switch (key) {
    case VK_F4:
        combo.Toggle();
        break;
    case VK_UP:
    case VK_DOWN:
        combo.Step(key == VK_UP ? -1 : 1);
        break;
    case VK_PRIOR:
    case VK_NEXT:
        combo.Step(key == VK_PRIOR ? -combo.PageRows() : combo.PageRows());
        break;
    case VK_LEFT:
    case VK_RIGHT:
        if (listOnly)
            combo.Step(key == VK_LEFT ? -1 : 1);
        break;
    case VK_HOME:
    case VK_END:
        if (listOnly)
            combo.StepTo(key == VK_HOME ? 0 : combo.count() - 1);
        break;
    case VK_RETURN:
        if (combo.Dropped())
            combo.Enter();
        break;
    case VK_ESCAPE:
        combo.Close(false);
        break;
    default:
        break;
    }
}

bool IsListKey(const ComboBox& combo, UINT message, WPARAM key)
{
    if (message == WM_SYSKEYDOWN)
        return key == VK_UP || key == VK_DOWN;
    if (message != WM_KEYDOWN)
        return false;
    switch (key) {
    case VK_F4:
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
        return true;
    case VK_RETURN:
    case VK_ESCAPE:
        return combo.Dropped();
    default:
        return false;
    }
}

// A drop-down list goes to the next item that begins with a typed letter.
void TypeAhead(ComboBox& combo, WPARAM character)
{
    if (character < 0x20 || character >= 0x7F)
        return;
    const int row = combo.Find(QString(QChar(static_cast<char16_t>(character))), combo.Selection(), false);
    if (row >= 0)
        combo.StepTo(row);
}

WNDPROC g_editProcedure = nullptr;  // what the combos' edits had before the combo: the edit class's

LRESULT CALLBACK ComboEditProcedure(HWND edit, UINT message, WPARAM wParam, LPARAM lParam)
{
    const HWND handle = GetParent(edit);
    if (ComboBox* combo = ComboOf(handle); combo && IsListKey(*combo, message, wParam))
        return SendMessageA(handle, message, wParam, lParam);
    LRESULT result = CallWindowProcA(g_editProcedure, edit, message, wParam, lParam);
    if (ComboBox* combo = ComboOf(handle); combo && message == WM_GETDLGCODE && OpenListTakes(*combo, lParam))
        result |= DLGC_WANTALLKEYS;
    return result;
}

bool CreateEdit(HWND handle, const ComboBox& combo)
{
    const HWND edit = CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0, 0, combo.width(),
                                      combo.height(), handle, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditId)),
                                      nullptr, nullptr);
    if (!edit)
        return false;
    g_editProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ComboEditProcedure)));
    return true;
}

// The edit's notifications as the combo's: focus changes and user edits. Leaving the combo closes its
// list without a choice; an edit of the user's moves the open list's highlight.
void FromEdit(HWND handle, WPARAM wParam)
{
    const auto notify = [handle](WORD code) {
        if (const WindowObject* window = PeekWindowObject(handle))
            NotifyParent(*window, code);
        return ComboOf(handle);
    };
    switch (HIWORD(wParam)) {
    case EN_SETFOCUS:
        notify(CBN_SETFOCUS);
        break;
    case EN_KILLFOCUS:
        if (ComboBox* combo = ComboOf(handle); combo && combo->Close(false))
            notify(CBN_KILLFOCUS);
        break;
    case EN_CHANGE:
        if (ComboChangesItsEdit())
            break;
        if (ComboBox* combo = notify(CBN_EDITUPDATE)) {
            combo->FollowEdit();
            notify(CBN_EDITCHANGE);
        }
        break;
    default:
        break;
    }
}

LRESULT ComboMessage(HWND handle, WindowObject& window, ComboBox& combo, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        return combo.lineEdit() && !CreateEdit(handle, combo) ? -1 : 0;
    case CB_ADDSTRING:
        return Insert(window, combo, 0, lParam, true);
    case CB_INSERTSTRING:
        return Insert(window, combo, wParam, lParam, false);
    case CB_DELETESTRING:
        if (!ValidIndex(combo, wParam))
            return CB_ERR;
        {
            ComboEditQuiet quiet;
            combo.removeItem(static_cast<int>(wParam));
            combo.SetSelection(combo.Selection());
        }
        return combo.count();
    case CB_RESETCONTENT: {
        ComboEditQuiet quiet;
        combo.clear();
        Select(combo, static_cast<WPARAM>(-1));
        return CB_OKAY;
    }
    case CB_GETCOUNT:
        return combo.count();
    case CB_GETCURSEL:
        return combo.Selection() < 0 ? CB_ERR : combo.Selection();
    case CB_SETCURSEL:
        return Select(combo, wParam);
    case CB_SELECTSTRING: {
        const LRESULT found = Find(combo, wParam, lParam, false);
        return found == CB_ERR ? CB_ERR : Select(combo, static_cast<WPARAM>(found));
    }
    case CB_FINDSTRING:
        return Find(combo, wParam, lParam, false);
    case CB_FINDSTRINGEXACT:
        return Find(combo, wParam, lParam, true);
    case CB_GETLBTEXT:
        return CopyItemText(combo, wParam, lParam);
    case CB_GETLBTEXTLEN:
        return ValidIndex(combo, wParam) ? static_cast<LRESULT>(AnsiText(combo.itemText(static_cast<int>(wParam))).size())
                                         : CB_ERR;
    case CB_GETITEMDATA:
        return ValidIndex(combo, wParam)
                   ? static_cast<LRESULT>(combo.itemData(static_cast<int>(wParam)).toLongLong())
                   : CB_ERR;
    case CB_SETITEMDATA:
        if (!ValidIndex(combo, wParam))
            return CB_ERR;
        combo.setItemData(static_cast<int>(wParam), QVariant::fromValue(static_cast<qlonglong>(lParam)));
        return CB_OKAY;
    case CB_SHOWDROPDOWN:
        wParam ? combo.Open() : combo.Close(false);
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return combo.Dropped() ? TRUE : FALSE;
    case CB_LIMITTEXT:
        if (HWND edit = EditChild(window))
            SendMessageA(edit, EM_LIMITTEXT, wParam, 0);
        return TRUE;
    case CB_GETEDITSEL:
        if (HWND edit = EditChild(window))
            return SendMessageA(edit, EM_GETSEL, wParam, lParam);
        return CB_ERR;
    case CB_SETEDITSEL:
        if (HWND edit = EditChild(window)) {
            SendMessageA(edit, EM_SETSEL, static_cast<WPARAM>(static_cast<INT_PTR>(static_cast<short>(LOWORD(lParam)))),
                         static_cast<short>(HIWORD(lParam)));
            return TRUE;
        }
        return CB_ERR;
    case WM_COMMAND:
        if (reinterpret_cast<HWND>(lParam) == EditChild(window))
            FromEdit(handle, wParam);
        return 0;
    case WM_SETFOCUS:
        if (HWND edit = EditChild(window))
            SetFocus(edit);
        else
            NotifyParent(window, CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        if (!EditChild(window) && combo.Close(false))
            NotifyParent(window, CBN_KILLFOCUS);
        return 0;
    case WM_KEYDOWN:
        ListKey(combo, wParam);
        return 0;
    case WM_SYSKEYDOWN:
        if (wParam != VK_UP && wParam != VK_DOWN)
            return DefWindowProcA(handle, message, wParam, lParam);
        combo.Toggle();
        return 0;
    case WM_CHAR:
        if (!combo.lineEdit())
            TypeAhead(combo, wParam);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTCHARS | DLGC_WANTARROWS | (OpenListTakes(combo, lParam) ? DLGC_WANTALLKEYS : 0);
    case WM_MOUSEWHEEL:
        // The wheel turns the selection of a combo box only while it has the focus (its open list
        // scrolls by itself); otherwise it goes on to the parent.
        if (HasFocus(handle, window)) {
            combo.Wheel(GET_WHEEL_DELTA_WPARAM(wParam));
            return 0;
        }
        return DefWindowProcA(handle, message, wParam, lParam);
    case WM_SETFONT: {
        const LRESULT result = DefWindowProcA(handle, message, wParam, lParam);
        if (DropsDown(window.style))
            FitField(combo);
        return result;
    }
    default:
        return DefWindowProcA(handle, message, wParam, lParam);
    }
}

LRESULT CALLBACK ComboProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowObject* window = PeekWindowObject(handle);
    ComboBox* combo = window ? ComboOf(*window) : nullptr;
    if (!combo)
        return DefWindowProcA(handle, message, wParam, lParam);
    return ComboMessage(handle, *window, *combo, message, wParam, lParam);
}

} // namespace

const WindowClass& ComboClass()
{
    static const WindowClass combo{"ComboBox", 0x0085, ComboProcedure, 0, CreateCombo, ComboText, SetComboText};
    return combo;
}

} // namespace platform::window
