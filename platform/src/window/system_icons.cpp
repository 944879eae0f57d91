// The system icons over the widget style's standard pictures, and showing them in static controls.
#include "window/system_icons.h"

#include "window/window_application.h"
#include "window/window_table.h"

#include "kernel/fail.h"

#include <win/icons.h>

#include <QApplication>
#include <QLabel>
#include <QStyle>

namespace platform::window {
namespace {

// Serves the predefined system icons as handles and shows them in labels. A handle is the address
// of an entry in a constant table, so it owns nothing and stays valid for the whole run. LoadIconA
// finds the entry by its identifier; StaticIconMessage accepts only such addresses and keeps the
// current one in a property of the label.
struct SystemIcon {
    ULONG_PTR id;
    QStyle::StandardPixmap picture;
};

const SystemIcon SystemIcons[] = {
    {32512, QStyle::SP_DesktopIcon},           // IDI_APPLICATION
    {32513, QStyle::SP_MessageBoxCritical},    // IDI_HAND
    {32514, QStyle::SP_MessageBoxQuestion},    // IDI_QUESTION
    {32515, QStyle::SP_MessageBoxWarning},     // IDI_EXCLAMATION
    {32516, QStyle::SP_MessageBoxInformation}, // IDI_ASTERISK
};

// Compares addresses and never reads through the handle, so a foreign or null value just yields
// nullptr.
const SystemIcon* IconOf(HICON icon)
{
    for (const SystemIcon& known : SystemIcons)
        if (reinterpret_cast<HICON>(const_cast<SystemIcon*>(&known)) == icon)
            return &known;
    return nullptr;
}

constexpr char IconProperty[] = "platformStaticIcon";

} // namespace

LRESULT StaticIconMessage(HWND handle, UINT message, WPARAM wParam)
{
    WindowObject* window = PeekWindowObject(handle);
    auto* label = window ? qobject_cast<QLabel*>(window->widget.data()) : nullptr;
    if (!label)
        return 0;
    // A label that has had no icon lacks the property, which reads as 0.
    const auto previous = static_cast<LRESULT>(label->property(IconProperty).value<qulonglong>());
    if (message == STM_GETICON)
        return previous;
    const HICON icon = reinterpret_cast<HICON>(wParam);
    const SystemIcon* known = IconOf(icon);
    // An unknown handle is stored as 0, so a later STM_GETICON reports no icon, matching the
    // cleared label.
    label->setProperty(IconProperty, static_cast<qulonglong>(known ? wParam : 0));
    if (known) {
        const int side = std::min(label->width(), label->height());
        // The picture fits the label's shorter side, 16 for a label of 40 x 16; a label without an
        // area gets 32.
        label->setPixmap(QApplication::style()->standardIcon(known->picture).pixmap(side > 0 ? side : 32));
    } else {
        label->clear();
    }
    return previous;
}

} // namespace platform::window

using namespace platform::window;

HICON WINAPI LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName)
{
    // Only an integer resource name can be compared as a number; otherwise the argument points to
    // text.
    if (!hInstance && IS_INTRESOURCE(lpIconName))
        for (const SystemIcon& known : SystemIcons)
            if (known.id == reinterpret_cast<ULONG_PTR>(lpIconName)) {
                EnsureApplication();
                return reinterpret_cast<HICON>(const_cast<SystemIcon*>(&known));
            }
    return platform::Fail(ERROR_RESOURCE_NAME_NOT_FOUND, HICON{nullptr});
}
