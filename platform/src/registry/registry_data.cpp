// Value data and names on their way between the store and the callers.
#include "registry/registry_data.h"

#include "kernel/codepage_registry.h"

#include "codec/Utf16.h"

#include <cstring>

namespace platform::registry {
namespace {

// These types hold characters and need conversion for the A forms; other types pass through as raw
// bytes.
bool IsText(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

std::string Utf16LeBytes(std::u16string_view text)
{
    std::string bytes;
    bytes.reserve(text.size() * 2);
    codec::EncodeUtf16Bytes(text, codec::ByteOrder::Little, bytes);
    return bytes;
}

// A trailing odd byte is dropped.
std::u16string Utf16LeText(std::string_view bytes)
{
    std::u16string text;
    text.reserve(bytes.size() / 2);
    codec::DecodeUtf16Bytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                            codec::ByteOrder::Little, codec::OddUtf16Byte::Drop, text);
    return text;
}

template <class Unit>
LONG CopyUnits(const std::basic_string<Unit>& name, Unit* buffer, LPDWORD length)
{
    if (!buffer || !length)
        return ERROR_INVALID_PARAMETER;
    // Room for the terminator is needed too: a name of 3 characters fits a *length of 4 but not of
    // 3. On failure buffer and *length stay as they were.
    if (name.size() >= *length)
        return ERROR_MORE_DATA;
    std::memcpy(buffer, name.data(), name.size() * sizeof(Unit));
    buffer[name.size()] = 0;
    *length = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

} // namespace

std::string StoredData(CharForm form, DWORD type, std::string_view data)
{
    if (form == CharForm::Wide || !IsText(type))
        return std::string(data);
    return Utf16LeBytes(AnsiToWide(data));
}

std::string CallerData(CharForm form, DWORD type, std::string_view stored)
{
    if (form == CharForm::Wide || !IsText(type))
        return std::string(stored);
    // The result can differ in size from the stored bytes, so sizes must be taken from this
    // string: "abc" takes 6 bytes stored and 3 here.
    return WideToAnsi(Utf16LeText(stored));
}

LONG CopyValueOut(DWORD type, const std::string& data, LPDWORD typeOut, LPBYTE dataOut, LPDWORD sizeInOut)
{
    if (dataOut && !sizeInOut)
        return ERROR_INVALID_PARAMETER;
    if (typeOut)
        *typeOut = type;
    if (!sizeInOut)
        return ERROR_SUCCESS;
    const auto size = static_cast<DWORD>(data.size());
    // Compared before *sizeInOut is overwritten with the needed size, else the test would always
    // pass. With 10 bytes of data and room for 4, the caller gets size 10 and ERROR_MORE_DATA.
    const bool fits = *sizeInOut >= size;
    *sizeInOut = size;
    if (!dataOut)
        return ERROR_SUCCESS;
    if (!fits)
        return ERROR_MORE_DATA;
    std::memcpy(dataOut, data.data(), data.size());
    return ERROR_SUCCESS;
}

LONG CopyNameOut(const std::string& name, LPSTR buffer, LPDWORD length)
{
    // Names arrive in UTF-8; converting before CopyUnits makes the length check count units of the
    // caller's form.
    return CopyUnits(WideToAnsi(Utf8ToWide(name)), buffer, length);
}

LONG CopyNameOut(const std::string& name, LPWSTR buffer, LPDWORD length)
{
    return CopyUnits(Utf8ToWide(name), buffer, length);
}

} // namespace platform::registry
