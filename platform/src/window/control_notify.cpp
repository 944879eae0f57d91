#include "window/control_notify.h"

#include "kernel/codepage_registry.h"

namespace platform::window {

void NotifyParent(const WindowObject& control, WORD code)
{
    if (control.parent && !control.destroying)
        SendMessageA(control.parent, WM_COMMAND, MAKEWPARAM(control.id, code), reinterpret_cast<LPARAM>(control.handle));
}

QString QtText(const std::string& ansi)
{
    return QString::fromStdU16String(AnsiToWide(ansi));
}

std::string AnsiText(const QString& text)
{
    return WideToAnsi(text.toStdU16String());
}

} // namespace platform::window
