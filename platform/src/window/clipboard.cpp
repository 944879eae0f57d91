// The clipboard over the window system's, text formats only. Data handed to SetClipboardData belongs to
// the layer afterwards; a handle from GetClipboardData stays valid until the clipboard is next read,
// emptied or closed.
#include "window/window_application.h"

#include "kernel/codepage_registry.h"
#include "kernel/fail.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Connects the clipboard calls to Qt's clipboard, converting between global memory blocks and
// QString. OpenClipboard sets g_open, and reading, writing, emptying and closing all demand it,
// while the format query works without it. g_lastRead is the single block handed out by the latest
// read, which the layer and not the caller frees.
bool g_open = false;
HGLOBAL g_lastRead = nullptr;

// Resetting the handle makes a second call do nothing instead of freeing the block twice.
void DropLastRead()
{
    if (g_lastRead)
        GlobalFree(g_lastRead);
    g_lastRead = nullptr;
}

HGLOBAL CopyToGlobal(const void* bytes, std::size_t size)
{
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!memory)
        return nullptr;
    std::memcpy(GlobalLock(memory), bytes, size);
    GlobalUnlock(memory);
    return memory;
}

bool IsTextFormat(UINT format)
{
    return format == CF_TEXT || format == CF_UNICODETEXT;
}

// The text up to its zero or the end of the block, whichever comes first.
QString AnsiText(const void* data, SIZE_T size)
{
    const char* bytes = static_cast<const char*>(data);
    return QString::fromStdU16String(platform::AnsiToWide(std::string(bytes, strnlen(bytes, size))));
}

QString WideText(const void* data, SIZE_T size)
{
    // The size is in bytes, and an odd last byte is dropped: 7 bytes give 3 units.
    std::u16string text(size / sizeof(char16_t), u'\0');
    std::memcpy(text.data(), data, text.size() * sizeof(char16_t));
    // Without a zero, find returns npos, and the minimum then keeps the whole text.
    text.resize(std::min(text.size(), text.find(u'\0')));
    return QString::fromStdU16String(text);
}

} // namespace

BOOL WINAPI OpenClipboard(HWND)
{
    // A second open fails until CloseClipboard, even for the same caller, since the window
    // argument is ignored.
    if (g_open)
        return platform::Fail(ERROR_ACCESS_DENIED);
    // Qt's clipboard needs an application object. The calls that demand an open clipboard rely on
    // this one having made it.
    platform::window::EnsureApplication();
    g_open = true;
    return TRUE;
}

BOOL WINAPI CloseClipboard()
{
    if (!g_open)
        return platform::Fail(ERROR_CLIPBOARD_NOT_OPEN);
    g_open = false;
    DropLastRead();
    return TRUE;
}

BOOL WINAPI EmptyClipboard()
{
    if (!g_open)
        return platform::Fail(ERROR_CLIPBOARD_NOT_OPEN);
    DropLastRead();
    QGuiApplication::clipboard()->clear();
    return TRUE;
}

BOOL WINAPI IsClipboardFormatAvailable(UINT format)
{
    platform::window::EnsureApplication();
    // Any text is offered in both formats because GetClipboardData converts on demand; an empty
    // text counts as no data.
    return IsTextFormat(format) && !QGuiApplication::clipboard()->text().isEmpty() ? TRUE : FALSE;
}

HANDLE WINAPI GetClipboardData(UINT uFormat)
{
    if (!g_open)
        return platform::Fail(ERROR_CLIPBOARD_NOT_OPEN, HANDLE{nullptr});
    // Other formats end here, so the else branch below can only mean CF_UNICODETEXT.
    if (!IsClipboardFormatAvailable(uFormat))
        return platform::Fail(ERROR_NOT_FOUND, HANDLE{nullptr});
    // The handle from the previous read becomes invalid here, even if the new copy fails.
    DropLastRead();
    const std::u16string text = QGuiApplication::clipboard()->text().toStdU16String();
    if (uFormat == CF_TEXT) {
        const std::string ansi = platform::WideToAnsi(text);
        // The extra unit carries the terminator: "abc" takes 4 bytes here and 8 as UTF-16 below.
        g_lastRead = CopyToGlobal(ansi.c_str(), ansi.size() + 1);
    } else {
        g_lastRead = CopyToGlobal(text.c_str(), (text.size() + 1) * sizeof(char16_t));
    }
    return g_lastRead;
}

HANDLE WINAPI SetClipboardData(UINT uFormat, HANDLE hMem)
{
    if (!g_open)
        return platform::Fail(ERROR_CLIPBOARD_NOT_OPEN, HANDLE{nullptr});
    // On this and the previous error the block is not freed and stays the caller's.
    if (!IsTextFormat(uFormat) || !hMem)
        return platform::Fail(ERROR_INVALID_PARAMETER, HANDLE{nullptr});
    const void* data = GlobalLock(hMem);
    const SIZE_T size = GlobalSize(hMem);
    // The QString holds its own copy, so the block can be unlocked and freed before the text is
    // set.
    const QString text = uFormat == CF_TEXT ? AnsiText(data, size) : WideText(data, size);
    GlobalUnlock(hMem);
    GlobalFree(hMem);
    QGuiApplication::clipboard()->setText(text);
    return hMem;
}
