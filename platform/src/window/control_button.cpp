// The button control: push buttons, check boxes and radio buttons (automatic or left to the owner) and
// group boxes. BN_CLICKED goes to the parent on every click.
#include "window/control_notify.h"
#include "window/dialog_navigation.h"
#include "window/window_class.h"
#include "window/window_table.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>

namespace platform::window {
namespace {

// A check box's box is 13 pixels square, its caption 2 pixels beside it.
constexpr int kCheckBoxSize = 13;
constexpr int kCaptionGap = 2;

// A check box whose state changes on a click only when it is an automatic one. Its box stands at the
// left, vertically centred, or at the right with BS_LEFTTEXT, its caption beside it in the rest of the
// control, aligned left and broken into lines at spaces with BS_MULTILINE.
class CheckBox final : public QCheckBox {
public:
    CheckBox(HWND handle, QWidget* parent, bool automatic) : QCheckBox(parent), handle_(handle), automatic_(automatic) {}

protected:
    void nextCheckState() override
    {
        if (automatic_)
            QCheckBox::nextCheckState();
    }

    void paintEvent(QPaintEvent*) override
    {
        const WindowObject* window = PeekWindowObject(handle_);
        const DWORD style = window ? window->style : 0;
        const bool captionLeft = (style & BS_LEFTTEXT) != 0;
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        QStyleOptionButton box = option;
        box.rect = QRect(captionLeft ? width() - kCheckBoxSize : 0, (height() - kCheckBoxSize) / 2, kCheckBoxSize, kCheckBoxSize);
        painter.drawPrimitive(QStyle::PE_IndicatorCheckBox, box);

        const int captionWidth = std::max(width() - kCheckBoxSize - kCaptionGap, 0);
        const QRect caption(captionLeft ? 0 : kCheckBoxSize + kCaptionGap, 0, captionWidth, height());
        const bool underline = this->style()->styleHint(QStyle::SH_UnderlineShortcut, &option, this) != 0;
        const int flags = Qt::AlignLeft | Qt::AlignVCenter | (underline ? Qt::TextShowMnemonic : Qt::TextHideMnemonic) |
                          ((style & BS_MULTILINE) ? Qt::TextWordWrap : Qt::TextSingleLine);
        painter.drawItemText(caption, flags, option.palette, isEnabled(), text(), QPalette::WindowText);
        if (option.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            focus.QStyleOption::operator=(option);
            focus.rect = painter.boundingRect(caption, flags, text()).adjusted(-1, 0, 1, 0).intersected(rect());
            painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
        }
    }

private:
    HWND handle_;
    bool automatic_;
};

// A radio button that a click checks only when it is an automatic one, which then clears the other
// automatic radio buttons of its dialog group (WS_GROUP to WS_GROUP), not every radio button of its
// parent as the toolkit's exclusive ones do.
class RadioButton final : public QRadioButton {
public:
    RadioButton(HWND handle, QWidget* parent, bool automatic) : QRadioButton(parent), handle_(handle), automatic_(automatic)
    {
        setAutoExclusive(false);
    }

protected:
    void nextCheckState() override
    {
        if (!automatic_)
            return;
        setChecked(true);
        for (HWND other : GroupOf(handle_))
            if (other != handle_ && (GetWindowLongA(other, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
                SendMessageA(other, BM_SETCHECK, BST_UNCHECKED, 0);
    }

private:
    HWND handle_;
    bool automatic_;
};

DWORD KindOf(DWORD style)
{
    return style & BS_TYPEMASK;
}

QAbstractButton* MakeButton(HWND handle, DWORD kind, QWidget* parent)
{
    switch (kind) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE: {
        auto* box = new CheckBox(handle, parent, kind == BS_AUTOCHECKBOX || kind == BS_AUTO3STATE);
        box->setTristate(kind == BS_3STATE || kind == BS_AUTO3STATE);
        return box;
    }
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        return new RadioButton(handle, parent, kind == BS_AUTORADIOBUTTON);
    default: {
        auto* push = new QPushButton(parent);
        push->setDefault(kind == BS_DEFPUSHBUTTON);
        push->setAutoDefault(false);
        return push;
    }
    }
}

QWidget* CreateButton(WindowObject& window, const CREATESTRUCTA& create, QWidget* parent)
{
    const DWORD kind = KindOf(static_cast<DWORD>(create.style));
    if (kind == BS_GROUPBOX)
        return new QGroupBox(parent);
    const HWND handle = window.handle;
    QAbstractButton* button = MakeButton(handle, kind, parent);
    QObject::connect(button, &QAbstractButton::clicked, [handle] {
        if (WindowObject* clicked = PeekWindowObject(handle))
            NotifyParent(*clicked, BN_CLICKED);
    });
    return button;
}

std::string ButtonText(const WindowObject& window)
{
    if (auto* button = qobject_cast<QAbstractButton*>(window.widget.data()))
        return AnsiText(button->text());
    if (auto* group = qobject_cast<QGroupBox*>(window.widget.data()))
        return AnsiText(group->title());
    return {};
}

void SetButtonText(WindowObject& window, const std::string& text)
{
    if (auto* button = qobject_cast<QAbstractButton*>(window.widget.data()))
        button->setText(QtText(text));
    else if (auto* group = qobject_cast<QGroupBox*>(window.widget.data()))
        group->setTitle(QtText(text));
}

LRESULT CheckOf(QAbstractButton& button)
{
    if (auto* box = qobject_cast<QCheckBox*>(&button)) {
        const Qt::CheckState state = box->checkState();
        return state == Qt::Checked ? BST_CHECKED : state == Qt::PartiallyChecked ? BST_INDETERMINATE : BST_UNCHECKED;
    }
    return button.isChecked() ? BST_CHECKED : BST_UNCHECKED;
}

void SetCheck(QAbstractButton& button, WPARAM check)
{
    if (auto* box = qobject_cast<QCheckBox*>(&button)) {
        box->setCheckState(check == BST_CHECKED         ? Qt::Checked
                           : check == BST_INDETERMINATE ? Qt::PartiallyChecked
                                                        : Qt::Unchecked);
        return;
    }
    button.setCheckable(true);
    button.setChecked(check == BST_CHECKED);
}

// Whether the space bar or the mouse is holding the button down (it may look unpressed meanwhile).
constexpr const char* kPressed = "platformButtonPressed";

bool IsPressed(const QAbstractButton& button)
{
    return button.property(kPressed).toBool();
}

void SetPressed(QAbstractButton& button, bool pressed)
{
    button.setProperty(kPressed, pressed);
}

void Press(HWND handle, QAbstractButton& button)
{
    SetFocus(handle);
    SetPressed(button, true);
    SetCapture(handle);
    SendMessageA(handle, BM_SETSTATE, TRUE, 0);
}

// The release clicks a button that is still pressed (its handlers may have kept the press from it).
void Release(HWND handle, QAbstractButton& button, bool inside)
{
    if (!IsPressed(button))
        return;
    SetPressed(button, false);
    const bool pushed = button.isDown();
    if (pushed)
        SendMessageA(handle, BM_SETSTATE, FALSE, 0);
    if (GetCapture() == handle)
        ReleaseCapture();
    if (pushed && inside && IsWindow(handle))
        button.click();
}

LRESULT CALLBACK ButtonProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowObject* window = PeekWindowObject(handle);
    auto* button = window ? qobject_cast<QAbstractButton*>(window->widget.data()) : nullptr;
    if (!button)
        return DefWindowProcA(handle, message, wParam, lParam);
    switch (message) {
    case BM_GETCHECK:
        return CheckOf(*button);
    case BM_SETCHECK:
        SetCheck(*button, wParam);
        return 0;
    case BM_GETSTATE:
        return CheckOf(*button) | (button->isDown() ? BST_PUSHED : 0) | (GetFocus() == handle ? BST_FOCUS : 0);
    case BM_SETSTATE:
        button->setDown(wParam != 0);
        return 0;
    case BM_CLICK:
        button->click();
        return 0;
    case BM_SETSTYLE:
        window->style = (window->style & ~static_cast<DWORD>(0xFFFF)) | static_cast<DWORD>(wParam & 0xFFFF);
        if (auto* push = qobject_cast<QPushButton*>(button))
            push->setDefault(KindOf(window->style) == BS_DEFPUSHBUTTON);
        return 0;
    case WM_GETDLGCODE: {
        const DWORD kind = KindOf(window->style);
        if (kind == BS_DEFPUSHBUTTON)
            return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        if (kind == BS_PUSHBUTTON || kind == BS_OWNERDRAW)
            return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON ? DLGC_BUTTON | DLGC_RADIOBUTTON : DLGC_BUTTON;
    }
    // The space bar and the left mouse button press the button as on Windows: BM_SETSTATE TRUE when
    // they go down (so a handler in front of the button sees the press), the pressed look following the
    // pointer while the mouse holds it, and when they come up BM_SETSTATE FALSE and, still over the
    // button, the click. The second press of a double click is a press.
    case WM_KEYDOWN:
        if (wParam != VK_SPACE)
            return DefWindowProcA(handle, message, wParam, lParam);
        if (!(lParam & (1 << 30)))
            Press(handle, *button);
        return 0;
    case WM_KEYUP:
        if (wParam == VK_SPACE)
            Release(handle, *button, true);
        return 0;
    case WM_CHAR:
        return wParam == VK_SPACE ? 0 : DefWindowProcA(handle, message, wParam, lParam);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        Press(handle, *button);
        return 0;
    case WM_MOUSEMOVE:
        if ((wParam & MK_LBUTTON) && IsPressed(*button) && GetCapture() == handle) {
            const bool inside = button->rect().contains(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            if (inside != button->isDown())
                SendMessageA(handle, BM_SETSTATE, inside ? TRUE : FALSE, 0);
        }
        return DefWindowProcA(handle, message, wParam, lParam);
    case WM_LBUTTONUP:
        Release(handle, *button, button->rect().contains(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        return 0;
    case WM_CAPTURECHANGED:
        if (IsPressed(*button) && reinterpret_cast<HWND>(lParam) != handle) {
            SetPressed(*button, false);
            SendMessageA(handle, BM_SETSTATE, FALSE, 0);
        }
        return 0;
    default:
        return DefWindowProcA(handle, message, wParam, lParam);
    }
}

} // namespace

const WindowClass& ButtonClass()
{
    static const WindowClass button{"Button", 0x0080, ButtonProcedure, 0, CreateButton, ButtonText, SetButtonText};
    return button;
}

} // namespace platform::window
