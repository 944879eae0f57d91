// Message boxes as window-system dialogs, for programs that call UseWindowMessageBoxes.
#include "kernel/message_box.h"
#include "window/window_application.h"
#include "window/window_focus.h"
#include "window/window_table.h"

#include <window_layer.h>

#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyle>

namespace platform::window {
namespace {

struct ButtonName {
    int id;
    const char* text;
};

const ButtonName kButtonNames[] = {
    {IDOK, "OK"},       {IDCANCEL, "Cancel"},     {IDABORT, "&Abort"},       {IDRETRY, "&Retry"},
    {IDIGNORE, "&Ignore"}, {IDYES, "&Yes"},       {IDNO, "&No"},             {IDTRYAGAIN, "&Try Again"},
    {IDCONTINUE, "&Continue"},
};

// Indexed by uType & MB_TYPEMASK, as the kernel's button sets.
const std::vector<int> kButtonSets[] = {
    {IDOK}, {IDOK, IDCANCEL}, {IDABORT, IDRETRY, IDIGNORE}, {IDYES, IDNO, IDCANCEL}, {IDYES, IDNO},
    {IDRETRY, IDCANCEL}, {IDCANCEL, IDTRYAGAIN, IDCONTINUE},
};

QMessageBox::Icon IconOf(UINT type)
{
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONASTERISK:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

const char* NameOf(int id)
{
    for (const ButtonName& name : kButtonNames)
        if (name.id == id)
            return name.text;
    return "OK";
}

// The box is at least as wide as its title needs beside the title bar's icon and three buttons (each
// as wide as the bar is high), the title in bold as window managers draw it.
void WidenForTitle(QMessageBox& box, const QString& title)
{
    QFont font = box.font();
    font.setBold(true);
    const int button = box.style()->pixelMetric(QStyle::PM_TitleBarHeight);
    const int wanted = QFontMetrics(font).horizontalAdvance(title) + 4 * button + 16;
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
}

int ShowWindowBox(HWND owner, std::u16string_view text, std::u16string_view caption, UINT type, int defaultButton)
{
    EnsureApplication();
    WindowObject* window = PeekWindowObject(owner);
    QMessageBox box(IconOf(type), QString::fromStdU16String(std::u16string(caption)),
                    QString::fromStdU16String(std::u16string(text)), QMessageBox::NoButton,
                    window ? window->widget.data() : nullptr);
    std::vector<std::pair<QPushButton*, int>> buttons;
    const std::vector<int>& set = kButtonSets[type & MB_TYPEMASK];
    for (int id : set) {
        QPushButton* button = box.addButton(QString::fromUtf8(NameOf(id)), QMessageBox::AcceptRole);
        buttons.emplace_back(button, id);
        if (id == defaultButton)
            box.setDefaultButton(button);
        // Escape chooses Cancel, and the one button of an OK box; a box without either keeps it open.
        if (id == IDCANCEL || set.size() == 1)
            box.setEscapeButton(button);
    }
    WidenForTitle(box, box.windowTitle());
    box.exec();
    GiveKeyboardBackToFocus();
    for (const auto& [button, id] : buttons)
        if (box.clickedButton() == button)
            return id;
    return defaultButton;
}

} // namespace
} // namespace platform::window

void platform::UseWindowMessageBoxes()
{
    SetMessageBoxBackend(window::ShowWindowBox);
}
