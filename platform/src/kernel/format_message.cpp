// FormatMessageA/W over the system's message table. Messages come only from the system table;
// their inserts (%1 ...) are passed through with FORMAT_MESSAGE_IGNORE_INSERTS, and a message that
// holds inserts fails without it, as no arguments are taken.
#include "kernel/fail.h"
#include "kernel/system_texts.h"

#include <algorithm>
#include <string>

namespace platform {
namespace {

constexpr DWORD kSupportedFlags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS
    | FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_MAX_WIDTH_MASK;
constexpr DWORD kLanguageEnglish = LANG_ENGLISH;

// Neutral (0, user default, system default) or any English.
bool IsTableLanguage(DWORD languageId)
{
    DWORD primary = languageId & 0x3FF;
    return languageId <= 0xFFFF && (primary == LANG_NEUTRAL || primary == kLanguageEnglish);
}

std::string JoinLines(const std::string& text)
{
    std::string joined;
    for (std::size_t i = 0; i < text.size(); ++i) {
        bool lineEnd = text.compare(i, 2, "\r\n") == 0;
        joined += lineEnd ? ' ' : text[i];
        i += lineEnd ? 1 : 0;
    }
    return joined;
}

// The message as the system gives it: closed by a line end, or with every line end turned into a
// blank under FORMAT_MESSAGE_MAX_WIDTH_MASK.
bool ComposeMessage(DWORD flags, DWORD messageId, DWORD languageId, std::string& message)
{
    DWORD width = flags & FORMAT_MESSAGE_MAX_WIDTH_MASK;
    if ((flags & ~kSupportedFlags) != 0 || !(flags & FORMAT_MESSAGE_FROM_SYSTEM)
        || (width != 0 && width != FORMAT_MESSAGE_MAX_WIDTH_MASK))
        return Fail(ERROR_INVALID_PARAMETER, false);
    if (!IsTableLanguage(languageId))
        return Fail(ERROR_RESOURCE_LANG_NOT_FOUND, false);
    const char* text = SystemMessageText(messageId);
    if (!text)
        return Fail(ERROR_MR_MID_NOT_FOUND, false);
    message = text;
    message += "\r\n";
    if (!(flags & FORMAT_MESSAGE_IGNORE_INSERTS) && message.find('%') != std::string::npos)
        return Fail(ERROR_INVALID_PARAMETER, false);
    if (width == FORMAT_MESSAGE_MAX_WIDTH_MASK)
        message = JoinLines(message);
    return true;
}

// Stores the (ASCII) message in the caller's buffer, or in a LocalAlloc block whose address goes to
// *buffer under FORMAT_MESSAGE_ALLOCATE_BUFFER; the number of characters without the terminator.
template <class Char>
DWORD Deliver(DWORD flags, const std::string& message, Char* buffer, DWORD size)
{
    if (!buffer)
        return Fail(ERROR_INVALID_PARAMETER, DWORD(0));
    const DWORD length = static_cast<DWORD>(message.size());
    Char* target = buffer;
    if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
        std::size_t capacity = std::max<std::size_t>(length + 1u, size);
        target = static_cast<Char*>(LocalAlloc(LMEM_FIXED, capacity * sizeof(Char)));
        if (!target)
            return 0;
        *reinterpret_cast<Char**>(buffer) = target;
    } else if (size < length + 1u) {
        return Fail(ERROR_INSUFFICIENT_BUFFER, DWORD(0));
    }
    std::copy(message.begin(), message.end(), target);
    target[length] = Char(0);
    return length;
}

template <class Char>
DWORD FormatSystemMessage(DWORD flags, DWORD messageId, DWORD languageId, Char* buffer, DWORD size)
{
    std::string message;
    if (!ComposeMessage(flags, messageId, languageId, message))
        return 0;
    return Deliver(flags, message, buffer, size);
}

} // namespace

} // namespace platform

DWORD WINAPI FormatMessageA(DWORD dwFlags, LPCVOID, DWORD dwMessageId, DWORD dwLanguageId, LPSTR lpBuffer,
                            DWORD nSize, void*)
{
    return platform::FormatSystemMessage(dwFlags, dwMessageId, dwLanguageId, lpBuffer, nSize);
}

DWORD WINAPI FormatMessageW(DWORD dwFlags, LPCVOID, DWORD dwMessageId, DWORD dwLanguageId, LPWSTR lpBuffer,
                            DWORD nSize, void*)
{
    return platform::FormatSystemMessage(dwFlags, dwMessageId, dwLanguageId, lpBuffer, nSize);
}
