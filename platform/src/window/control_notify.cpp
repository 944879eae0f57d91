/*
 * Sends a control's notifications to its parent window and converts text between Qt strings and
 * the window's ANSI bytes. Both senders send nothing when the control has no parent or is being
 * destroyed, so callers need not check that first.
 */
#include "window/control_notify.h"

#include "kernel/codepage_registry.h"

#include <algorithm>
#include <cstring>

namespace platform::window {

void NotifyParent(const WindowObject& control, WORD code)
{
    if (control.parent && !control.destroying)
        SendMessageA(control.parent, WM_COMMAND, MAKEWPARAM(control.id, code), reinterpret_cast<LPARAM>(control.handle));
}

LRESULT SendNotify(const WindowObject& control, UINT code, NMHDR& header)
{
    // The header is filled before the parent is checked, so the caller finds it complete even when
    // nothing is sent.
    header.hwndFrom = control.handle;
    header.idFrom = static_cast<UINT_PTR>(control.id);
    header.code = code;
    if (!control.parent || control.destroying)
        return 0;
    return SendMessageA(control.parent, WM_NOTIFY, static_cast<WPARAM>(control.id), reinterpret_cast<LPARAM>(&header));
}

int CopyAnsi(const QString& text, LPSTR buffer, int capacity)
{
    if (!buffer || capacity <= 0)
        return 0;
    const std::string ansi = AnsiText(text);
    // One byte is kept back for the terminator: with a capacity of 4, "hello" is cut to "hel" and
    // 3 is returned.
    const std::size_t copied = std::min<std::size_t>(ansi.size(), static_cast<std::size_t>(capacity) - 1);
    std::memcpy(buffer, ansi.data(), copied);
    buffer[copied] = '\0';
    return static_cast<int>(copied);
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
