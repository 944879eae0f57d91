/*
 * Loads text into a rich edit control by letting the control pull it through a callback. The
 * format is settled first, then HandOutText serves pieces from a view over a local copy, which
 * stays alive because the message is sent synchronously.
 */
#include "ssh2/tallowin/support/window/RichEditText.h"

#include "ssh2/tallowin/support/CodePageText.h"

#include <richedit.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr std::string_view kRtfShorthand = "{\\r ";
constexpr std::string_view kRtfHeader = "{\\rtf";

// Hands out the front of the remaining text, as much as the control asks for.
DWORD CALLBACK HandOutText(DWORD_PTR cookie, LPBYTE buffer, LONG capacity, LONG* written)
{
    // The cookie is the caller's view, shortened by each call; once it is empty, a count of 0 ends
    // the stream.
    auto& remaining = *reinterpret_cast<std::string_view*>(cookie);
    const std::size_t count = std::min(remaining.size(), static_cast<std::size_t>(std::max(capacity, LONG{0})));
    std::memcpy(buffer, remaining.data(), count);
    remaining.remove_prefix(count);
    *written = static_cast<LONG>(count);
    return 0;
}

} // namespace

bool SetRichEditText(HWND richEdit, std::string_view ansiText, DWORD format)
{
    std::string text(ansiText);
    // This comes before the header test, so "{\r Hi}" becomes "{\rtf Hi}" and format 0 then picks
    // RTF.
    if ((format == 0 || (format & SF_RTF)) && text.starts_with(kRtfShorthand))
        text.replace(0, kRtfShorthand.size(), "{\\rtf ");
    if (format == 0)
        format = text.starts_with(kRtfHeader) ? SF_RTF : SF_TEXT;
    std::string_view remaining = text;
    EDITSTREAM stream{reinterpret_cast<DWORD_PTR>(&remaining), 0, HandOutText};
    SendMessageA(richEdit, EM_STREAMIN, format & ~static_cast<DWORD>(SF_UNICODE), reinterpret_cast<LPARAM>(&stream));
    SendMessageA(richEdit, EM_LINESCROLL, 0, -SendMessageA(richEdit, EM_GETFIRSTVISIBLELINE, 0, 0));
    return stream.dwError == 0;
}

bool SetRichEditText(HWND richEdit, std::u16string_view text, DWORD format)
{
    return SetRichEditText(richEdit, WideToStdString(std::u16string(text), CP_ACP), format);
}
