// The combo box over a combo widget. An editable combo (CBS_DROPDOWN, CBS_SIMPLE) has a child window of
// the edit class around the widget's own line edit, with the identifier 1001, so it can be subclassed;
// its notifications come to the combo, which turns them into CBN_ codes for its parent. Notifications
// follow what the user does: CB_SETCURSEL and WM_SETTEXT send none. A drop-down combo (CBS_DROPDOWN,
// CBS_DROPDOWNLIST) is one field high, from its font; the height it is given is its drop-down list's.
#include "window/control_edit_line.h"
#include "window/control_notify.h"
#include "window/window_class.h"
#include "window/window_input.h"
#include "window/window_table.h"

#include <QComboBox>
#include <QLineEdit>

#include <algorithm>
#include <cstring>

namespace platform::window {
namespace {

constexpr int kEditId = 1001;

// Depth of the combo's own changes to its text, whose edit notifications are not passed on.
thread_local int t_quiet = 0;

struct Quiet {
    Quiet() { ++t_quiet; }
    ~Quiet() { --t_quiet; }
};

class ComboBox final : public QComboBox {
public:
    ComboBox(HWND handle, QWidget* parent) : QComboBox(parent), handle_(handle) {}

    bool dropped = false;
    int listHeight = 0; // the height given to a drop-down combo: its field and its list

    void showPopup() override
    {
        Notify(CBN_DROPDOWN);
        dropped = true;
        QComboBox::showPopup();
    }

    void hidePopup() override
    {
        QComboBox::hidePopup();
        if (dropped) {
            dropped = false;
            Notify(CBN_CLOSEUP);
        }
    }

private:
    void Notify(WORD code)
    {
        if (WindowObject* window = PeekWindowObject(handle_))
            NotifyParent(*window, code);
    }

    HWND handle_;
};

ComboBox* ComboOf(const WindowObject& window)
{
    return dynamic_cast<ComboBox*>(window.widget.data());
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
    auto* combo = new ComboBox(window.handle, parent);
    if (IsEditable(static_cast<DWORD>(create.style))) {
        combo->setEditable(true);
        combo->setLineEdit(new EditLine(combo));
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setCompleter(nullptr);
    }
    if (DropsDown(static_cast<DWORD>(create.style))) {
        combo->listHeight = std::max(create.cy, 0);
        FitField(*combo);
    }
    const HWND handle = window.handle;
    QObject::connect(combo, &QComboBox::activated, [handle] {
        if (WindowObject* activated = PeekWindowObject(handle))
            NotifyParent(*activated, CBN_SELCHANGE);
    });
    return combo;
}

std::string ComboText(const WindowObject& window)
{
    ComboBox* combo = ComboOf(window);
    return combo ? AnsiText(combo->currentText()) : std::string();
}

void SetComboText(WindowObject& window, const std::string& text)
{
    ComboBox* combo = ComboOf(window);
    if (!combo)
        return;
    Quiet quiet;
    if (combo->lineEdit())
        combo->lineEdit()->setText(QtText(text));
    else
        combo->setCurrentIndex(combo->findText(QtText(text), Qt::MatchFixedString));
}

bool SortsItems(const WindowObject& window)
{
    return (window.style & CBS_SORT) != 0;
}

int SortedPosition(const QComboBox& combo, const QString& text)
{
    int at = 0;
    while (at < combo.count() && combo.itemText(at).compare(text, Qt::CaseInsensitive) <= 0)
        ++at;
    return at;
}

LRESULT Insert(WindowObject& window, ComboBox& combo, WPARAM index, LPARAM text, bool append)
{
    const QString item = QtText(text ? reinterpret_cast<LPCSTR>(text) : "");
    const int count = combo.count();
    int at = static_cast<int>(static_cast<INT_PTR>(index));
    if (append)
        at = SortsItems(window) ? SortedPosition(combo, item) : count;
    else if (at == -1)
        at = count;
    if (at < 0 || at > count)
        return CB_ERR;
    Quiet quiet;
    const int selected = combo.currentIndex();
    const QString kept = combo.lineEdit() ? combo.lineEdit()->text() : QString();
    combo.insertItem(at, item);
    if (selected < 0)
        combo.setCurrentIndex(-1);
    if (combo.lineEdit())
        combo.lineEdit()->setText(kept);
    return at;
}

bool ValidIndex(const QComboBox& combo, WPARAM index)
{
    return static_cast<INT_PTR>(index) >= 0 && static_cast<INT_PTR>(index) < combo.count();
}

// The first item after `start` (wrapping round) whose text is the given one, or begins with it.
LRESULT Find(const QComboBox& combo, WPARAM start, LPARAM text, bool exact)
{
    const QString wanted = QtText(text ? reinterpret_cast<LPCSTR>(text) : "");
    const int count = combo.count();
    const int first = ValidIndex(combo, start) ? static_cast<int>(start) + 1 : 0;
    for (int step = 0; step < count; ++step) {
        const int at = (first + step) % count;
        const QString item = combo.itemText(at);
        if (exact ? item.compare(wanted, Qt::CaseInsensitive) == 0 : item.startsWith(wanted, Qt::CaseInsensitive))
            return at;
    }
    return CB_ERR;
}

LRESULT Select(ComboBox& combo, WPARAM index)
{
    Quiet quiet;
    if (!ValidIndex(combo, index)) {
        combo.setCurrentIndex(-1);
        if (combo.lineEdit())
            combo.lineEdit()->clear();
        return CB_ERR;
    }
    combo.setCurrentIndex(static_cast<int>(index));
    return static_cast<LRESULT>(index);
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

// The edit's notifications as the combo's: focus changes and user edits.
LRESULT FromEdit(const WindowObject& window, WPARAM wParam)
{
    switch (HIWORD(wParam)) {
    case EN_SETFOCUS:
        NotifyParent(window, CBN_SETFOCUS);
        break;
    case EN_KILLFOCUS:
        NotifyParent(window, CBN_KILLFOCUS);
        break;
    case EN_CHANGE:
        if (t_quiet == 0) {
            NotifyParent(window, CBN_EDITUPDATE);
            NotifyParent(window, CBN_EDITCHANGE);
        }
        break;
    default:
        break;
    }
    return 0;
}

LRESULT ComboMessage(HWND handle, WindowObject& window, ComboBox& combo, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        if (combo.lineEdit() &&
            !CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0, 0, combo.width(),
                             combo.height(), handle, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditId)), nullptr,
                             nullptr))
            return -1;
        return 0;
    case CB_ADDSTRING:
        return Insert(window, combo, 0, lParam, true);
    case CB_INSERTSTRING:
        return Insert(window, combo, wParam, lParam, false);
    case CB_DELETESTRING:
        if (!ValidIndex(combo, wParam))
            return CB_ERR;
        {
            Quiet quiet;
            combo.removeItem(static_cast<int>(wParam));
        }
        return combo.count();
    case CB_RESETCONTENT: {
        Quiet quiet;
        const QString kept = combo.lineEdit() ? combo.lineEdit()->text() : QString();
        combo.clear();
        if (combo.lineEdit())
            combo.lineEdit()->setText(kept);
        return CB_OKAY;
    }
    case CB_GETCOUNT:
        return combo.count();
    case CB_GETCURSEL:
        return combo.currentIndex() < 0 ? CB_ERR : combo.currentIndex();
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
        wParam ? combo.showPopup() : combo.hidePopup();
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return combo.dropped ? TRUE : FALSE;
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
        return reinterpret_cast<HWND>(lParam) == EditChild(window) ? FromEdit(window, wParam) : 0;
    case WM_SETFOCUS:
        if (HWND edit = EditChild(window))
            SetFocus(edit);
        else
            NotifyParent(window, CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        if (!EditChild(window))
            NotifyParent(window, CBN_KILLFOCUS);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTCHARS | DLGC_WANTARROWS;
    case WM_MOUSEWHEEL:
        // The wheel turns the selection of a combo box only while it has the focus (its open list
        // scrolls by itself); otherwise it goes on to the parent.
        if (HasFocus(handle, window)) {
            DeliverWheel(window, wParam, lParam);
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
