// CryptProtectData and CryptUnprotectData over a per-user key.
//
// The key: 32 random bytes in the file named by SUITE_DPAPI_KEY_FILE, else $XDG_CONFIG_HOME/suite/dpapi.key,
// else ~/.config/suite/dpapi.key; created on first use with mode 0600 (its folder 0700).
//
// Blob layout (AES-256-GCM; the entropy is authenticated as additional data):
//   offset 0    4 bytes   magic "SDP1"
//   offset 4    12 bytes  nonce
//   offset 16   n bytes   sealed: description length in bytes (4, little-endian), description (UTF-16LE), data
//   offset 16+n 16 bytes  tag
#include <windows.h>
#include <dpapi.h>

#include "kernel/fail.h"
#include <user_config_file.h>

#include "codec/LittleEndian.h"
#include "codec/SpanReader.h"
#include "codec/Utf16.h"

#include <cryptopp/aes.h>
#include <cryptopp/filters.h>
#include <cryptopp/gcm.h>
#include <cryptopp/osrng.h>
#include <cryptopp/secblock.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Seals data with a key held in a file of the user's and opens it again. Both calls check their
// arguments, get the key from LoadUserKey, run AES-GCM through a Crypto++ filter and hand the
// result over in LocalAlloc memory. The output blob is filled in last, so a failed call leaves it
// as it was. Errors go out through platform::Fail.
constexpr char kMagic[4] = {'S', 'D', 'P', '1'};
constexpr size_t kKeySize = 32;
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;
constexpr size_t kHeaderSize = sizeof kMagic + kNonceSize;

using SecureBytes = CryptoPP::SecByteBlock;

DWORD ErrorFromErrno(int error)
{
    switch (error) {
    case EACCES:
    case EPERM: return ERROR_ACCESS_DENIED;
    case ENOENT: return ERROR_PATH_NOT_FOUND;
    case ENOSPC: return ERROR_DISK_FULL;
    default: return ERROR_OPEN_FAILED;
    }
}

// An empty path means that no place for the key file was found; LoadUserKey reports it as
// ERROR_PATH_NOT_FOUND.
bool KeyFilePath(std::string& path)
{
    path = platform::UserConfigFile("SUITE_DPAPI_KEY_FILE", "dpapi.key");
    return !path.empty();
}

// Accepts a file of exactly 32 bytes. A file of 31 bytes ends the loop early with a failure, and
// one of 33 fails because the extra read returns a byte instead of the end of the file.
bool ReadKey(int fd, SecureBytes& key)
{
    key.CleanNew(kKeySize);
    size_t got = 0;
    while (got < kKeySize) {
        const ssize_t n = ::read(fd, key.data() + got, kKeySize - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += static_cast<size_t>(n);
    }
    char extra;
    return ::read(fd, &extra, 1) == 0;
}

// Loads the user's key, creating it when there is none; on failure sets the last error.
bool LoadUserKey(SecureBytes& key)
{
    std::string path;
    if (!KeyFilePath(path))
        return platform::Fail(ERROR_PATH_NOT_FOUND);
    // O_EXCL makes creation fail with EEXIST when the file is there, so an existing key is not
    // overwritten; blobs sealed under it would become unreadable.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        key.CleanNew(kKeySize);
        CryptoPP::OS_GenerateRandomBlock(false, key.data(), key.size());
        const bool written = ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size());
        const bool closed = ::close(fd) == 0;
        // An incomplete key file must not stay behind, as later calls would find it and fail in
        // ReadKey. The result of close counts too, because a write error may show up only there.
        if (!written || !closed) {
            ::unlink(path.c_str());
            return platform::Fail(ERROR_WRITE_FAULT);
        }
        return true;
    }
    // EEXIST is the usual case after the first use and leads on to reading the key.
    if (errno != EEXIST)
        return platform::Fail(ErrorFromErrno(errno));
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return platform::Fail(ErrorFromErrno(errno));
    const bool read = ReadKey(fd, key);
    ::close(fd);
    return read || platform::Fail(ERROR_BAD_FORMAT);
}

// A null data pointer is accepted only with a size of 0. A null blob fails, so callers test the
// optional entropy for null first.
bool ValidBlob(const DATA_BLOB* blob) { return blob && (blob->cbData == 0 || blob->pbData); }

// Absent entropy and entropy of size 0 both become a null pointer with size 0, so a blob sealed
// with one opens with the other.
const CryptoPP::byte* EntropyData(const DATA_BLOB* entropy)
{
    return entropy && entropy->cbData ? entropy->pbData : nullptr;
}

size_t EntropySize(const DATA_BLOB* entropy) { return entropy ? entropy->cbData : 0; }

// The caller owns the result and releases it with LocalFree. At least one byte is requested, so a
// null result means that memory ran out, even for empty data.
BYTE* CopyToLocal(const void* data, size_t size)
{
    auto* out = static_cast<BYTE*>(LocalAlloc(LMEM_FIXED, size ? size : 1));
    if (out && size)
        std::memcpy(out, data, size);
    return out;
}

} // namespace

BOOL WINAPI CryptProtectData(DATA_BLOB* pDataIn, LPCWSTR szDataDescr, DATA_BLOB* pOptionalEntropy, PVOID,
                             CRYPTPROTECT_PROMPTSTRUCT*, DWORD dwFlags, DATA_BLOB* pDataOut)
{
    if (!ValidBlob(pDataIn) || !pDataOut || (pOptionalEntropy && !ValidBlob(pOptionalEntropy)))
        return platform::Fail(ERROR_INVALID_PARAMETER);
    // The key belongs to one user, so protection for the whole machine cannot be offered.
    if (dwFlags & CRYPTPROTECT_LOCAL_MACHINE)
        return platform::Fail(ERROR_NOT_SUPPORTED);
    SecureBytes key;
    if (!LoadUserKey(key))
        return FALSE;

    size_t descrUnits = 0;
    // A null description is stored like an empty one, with length 0.
    while (szDataDescr && szDataDescr[descrUnits])
        ++descrUnits;
    const size_t descrBytes = descrUnits * 2;
    // The description "ab" with 3 bytes of data takes 4 + 4 + 3 = 11 bytes here, and the finished
    // blob 16 + 11 + 16 = 43. SecByteBlock wipes its memory when it is released.
    SecureBytes plain(4 + descrBytes + pDataIn->cbData);
    codec::StoreLittleEndian32(plain.data(), static_cast<DWORD>(descrBytes));
    for (size_t i = 0; i < descrUnits; ++i)
        codec::StoreUtf16(plain.data() + 4 + 2 * i, szDataDescr[i], codec::ByteOrder::Little);
    if (pDataIn->cbData)
        std::memcpy(plain.data() + 4 + descrBytes, pDataIn->pbData, pDataIn->cbData);

    std::string blob(kMagic, sizeof kMagic);
    CryptoPP::byte nonce[kNonceSize];
    // GCM must not use the same nonce twice under one key, so each blob gets a fresh random one
    // and carries it in its header.
    CryptoPP::OS_GenerateRandomBlock(false, nonce, sizeof nonce);
    blob.append(reinterpret_cast<const char*>(nonce), sizeof nonce);
    try {
        CryptoPP::GCM<CryptoPP::AES>::Encryption gcm;
        gcm.SetKeyWithIV(key.data(), key.size(), nonce, sizeof nonce);
        // The filter owns the sink, which appends the sealed bytes and then the tag to the header
        // already in blob. The false keeps the entropy out of the output.
        CryptoPP::AuthenticatedEncryptionFilter filter(gcm, new CryptoPP::StringSink(blob), false, kTagSize);
        // The additional data has to be complete before the first byte of the message goes in.
        filter.ChannelPut(CryptoPP::AAD_CHANNEL, EntropyData(pOptionalEntropy), EntropySize(pOptionalEntropy));
        filter.ChannelMessageEnd(CryptoPP::AAD_CHANNEL);
        filter.ChannelPut(CryptoPP::DEFAULT_CHANNEL, plain.data(), plain.size());
        filter.ChannelMessageEnd(CryptoPP::DEFAULT_CHANNEL);
    } catch (const CryptoPP::Exception&) {
        return platform::Fail(ERROR_INTERNAL_ERROR);
    }
    BYTE* out = CopyToLocal(blob.data(), blob.size());
    if (!out)
        return platform::Fail(ERROR_NOT_ENOUGH_MEMORY);
    pDataOut->pbData = out;
    pDataOut->cbData = static_cast<DWORD>(blob.size());
    return TRUE;
}

BOOL WINAPI CryptUnprotectData(DATA_BLOB* pDataIn, LPWSTR* ppszDataDescr, DATA_BLOB* pOptionalEntropy, PVOID,
                               CRYPTPROTECT_PROMPTSTRUCT*, DWORD, DATA_BLOB* pDataOut)
{
    if (!ValidBlob(pDataIn) || !pDataOut || (pOptionalEntropy && !ValidBlob(pOptionalEntropy)))
        return platform::Fail(ERROR_INVALID_PARAMETER);
    // The smallest blob is 16 + 4 + 16 = 36 bytes. The size is tested first, so that memcmp has
    // its four bytes and the subtractions below cannot wrap.
    if (pDataIn->cbData < kHeaderSize + 4 + kTagSize || std::memcmp(pDataIn->pbData, kMagic, sizeof kMagic) != 0)
        return platform::Fail(ERROR_INVALID_DATA);
    SecureBytes key;
    if (!LoadUserKey(key))
        return FALSE;

    const BYTE* nonce = pDataIn->pbData + sizeof kMagic;
    // Still includes the tag: a blob of 43 bytes gives 27 here and 11 bytes of plain text.
    const size_t sealedSize = pDataIn->cbData - kHeaderSize;
    SecureBytes plain(sealedSize - kTagSize);
    bool authentic = false;
    try {
        CryptoPP::GCM<CryptoPP::AES>::Decryption gcm;
        gcm.SetKeyWithIV(key.data(), key.size(), nonce, kNonceSize);
        CryptoPP::AuthenticatedDecryptionFilter filter(gcm, new CryptoPP::ArraySink(plain.data(), plain.size()),
                                                       CryptoPP::AuthenticatedDecryptionFilter::MAC_AT_END, kTagSize);
        filter.ChannelPut(CryptoPP::AAD_CHANNEL, EntropyData(pOptionalEntropy), EntropySize(pOptionalEntropy));
        filter.ChannelMessageEnd(CryptoPP::AAD_CHANNEL);
        filter.ChannelPut(CryptoPP::DEFAULT_CHANNEL, pDataIn->pbData + kHeaderSize, sealedSize);
        filter.ChannelMessageEnd(CryptoPP::DEFAULT_CHANNEL);
        // The filter's flags do not include THROW_EXCEPTION, so a wrong tag raises nothing and
        // shows only in this result.
        authentic = filter.GetLastResult();
    } catch (const CryptoPP::Exception&) {
        authentic = false;
    }
    codec::SpanReader reader(plain.data(), plain.size());
    codec::SpanReader::Bytes description;
    // The tag's verdict comes first, so the length prefix is not parsed in data that failed
    // authentication. An odd description size cannot be whole UTF-16 units.
    if (!authentic ||
        !reader.TakeLengthPrefixed(codec::LengthField::LittleEndian32, codec::SpanReader::kNoMaximum, description) ||
        description.size() % 2 != 0)
        return platform::Fail(ERROR_INVALID_DATA);

    const codec::SpanReader::Bytes sealedData = reader.TakeRest();
    const size_t dataSize = sealedData.size();
    BYTE* data = CopyToLocal(sealedData.data(), dataSize);
    LPWSTR descr = nullptr;
    if (ppszDataDescr) {
        const size_t descrUnits = description.size() / 2;
        // Two more bytes for the terminator, which is not stored in the blob.
        descr = static_cast<LPWSTR>(LocalAlloc(LMEM_FIXED, description.size() + 2));
        for (size_t i = 0; descr && i < descrUnits; ++i)
            descr[i] = codec::LoadUtf16(description.data() + 2 * i, codec::ByteOrder::Little);
        if (descr)
            descr[descrUnits] = 0;
    }
    // Both allocations are settled before any output is written: if either failed, the other is
    // released and the caller's variables stay untouched.
    if (!data || (ppszDataDescr && !descr)) {
        if (data) {
            // The copy holds decrypted data, so it is cleared before it goes back to the heap.
            std::memset(data, 0, dataSize);
            LocalFree(data);
        }
        if (descr)
            LocalFree(descr);
        return platform::Fail(ERROR_NOT_ENOUGH_MEMORY);
    }
    if (ppszDataDescr)
        *ppszDataDescr = descr;
    pDataOut->pbData = data;
    pDataOut->cbData = static_cast<DWORD>(dataSize);
    return TRUE;
}
