// GetModuleFileName: the path of the executable or of a layer module, cut to the buffer when too long.
#include "kernel/module_table.h"

#include "kernel/fail.h"
#include "kernel/process_paths.h"

#include "codec/Utf16.h"

namespace {

// How much of text fits in room units without splitting a character.
std::size_t WholeCharacters(const std::string& text, std::size_t room)
{
    return platform::WholeCharPrefix(*platform::FindCodePage(CP_ACP), text, room);
}

std::size_t WholeCharacters(const std::u16string& text, std::size_t room)
{
    // Reads text[room - 1], so room must not exceed the text length. With room 5 and a high
    // surrogate at index 4, its partner would fall outside, so 4 units are kept.
    const bool splitsPair = room > 0 && codec::IsHighSurrogate(text[room - 1]);
    return splitsPair ? room - 1 : room;
}

template <class Unit>
DWORD CopyModuleFileName(HMODULE module, Unit* buffer, DWORD size)
{
    const auto path = platform::ModulePath(module);
    if (!path)
        return platform::Fail(ERROR_MOD_NOT_FOUND, 0u);
    if (!buffer && size != 0)
        return platform::Fail(ERROR_INVALID_PARAMETER, 0u);
    const auto text = platform::TextForForm(*path, buffer);
    // Strictly less, to leave room for the terminator: a path of 10 units needs a size of 11. A
    // null buffer gets here only with size 0, which never passes this test.
    if (text.size() < size) {
        std::copy(text.begin(), text.end(), buffer);
        buffer[text.size()] = Unit();
        return static_cast<DWORD>(text.size());
    }
    if (size == 0)
        return platform::Fail(ERROR_INSUFFICIENT_BUFFER, 0u);
    // One unit is held back for the terminator. The text has at least size units here, so size - 1
    // stays inside it.
    const std::size_t kept = WholeCharacters(text, size - 1);
    std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(kept), buffer);
    buffer[kept] = Unit();
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    // Returns the full size even when kept is smaller because a character was not split; a result
    // equal to the buffer size signals truncation.
    return size;
}

} // namespace

DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize)
{
    return CopyModuleFileName(hModule, lpFilename, nSize);
}

DWORD WINAPI GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize)
{
    return CopyModuleFileName(hModule, lpFilename, nSize);
}
