/*
 * Converts the proxy password between plain text and a printable sealed form. Sealing passes the
 * bytes through the system call, then hex, then adds a prefix; reading tests the prefix, undoes
 * the hex and asks the system to unseal. Failure differs by direction: sealing throws, unsealing
 * gives an empty password.
 */
#include "zerrit/engine/PasswordProtection.h"

#include <windows.h>
#include <dpapi.h>

#include <cryptopp/filters.h>
#include <cryptopp/hex.h>

#include <cstring>

namespace zerrit {
namespace {

constexpr std::string_view kPrefix = "PROTECTED:";

// Owns a blob returned by the data-protection call; wipes and frees it.
struct LocalBlob {
    DATA_BLOB blob{};
    ~LocalBlob()
    {
        if (blob.pbData) {
            std::memset(blob.pbData, 0, blob.cbData);
            LocalFree(blob.pbData);
        }
    }
};

// The blob only points into the given bytes, so they must outlive the call that uses it.
DATA_BLOB InputBlob(std::string_view bytes)
{
    return DATA_BLOB{static_cast<DWORD>(bytes.size()), reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()))};
}

} // namespace

std::string ProtectPassword(std::string_view password)
{
    DATA_BLOB in = InputBlob(password);
    LocalBlob out;
    if (!CryptProtectData(&in, u"zerrit proxy password", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                          &out.blob))
        throw std::runtime_error("CryptProtectData failed with error " + std::to_string(GetLastError()));
    std::string hex;
    // The true argument pumps all the data through in the constructor, so hex is complete after
    // this statement; the source deletes the encoder and sink attached to it.
    CryptoPP::StringSource(out.blob.pbData, out.blob.cbData, true,
                           new CryptoPP::HexEncoder(new CryptoPP::StringSink(hex)));
    return std::string(kPrefix) + hex;
}

std::string PasswordFromSetting(std::string_view value)
{
    // substr stops at the end of a value shorter than the prefix, which then compares unequal and
    // is returned as it is.
    if (value.substr(0, kPrefix.size()) != kPrefix)
        return std::string(value);
    std::string sealed;
    CryptoPP::StringSource(reinterpret_cast<const CryptoPP::byte*>(value.data() + kPrefix.size()),
                           value.size() - kPrefix.size(), true,
                           new CryptoPP::HexDecoder(new CryptoPP::StringSink(sealed)));
    DATA_BLOB in = InputBlob(sealed);
    LocalBlob out;
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out.blob))
        return {};
    return std::string(reinterpret_cast<const char*>(out.blob.pbData), out.blob.cbData);
}

} // namespace zerrit
