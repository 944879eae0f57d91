// CryptAcquireContext, CryptGenRandom and CryptReleaseContext over getrandom().
#include <wincrypt.h>
#include <windows.h>

#include "kernel/fail.h"

#include <sys/random.h>

#include <cerrno>
#include <mutex>
#include <unordered_set>

namespace {

// The open contexts; a context is a number that no other open context has.
class ProviderTable {
public:
    // Steps the counter before using it, so the first context is 0x10004 and the next 0x10008. The
    // lock covers both the step and the insertion, so two threads cannot get the same number.
    HCRYPTPROV Open()
    {
        std::lock_guard guard(m_lock);
        m_next += kStep;
        m_open.insert(m_next);
        return m_next;
    }
    bool IsOpen(HCRYPTPROV provider)
    {
        std::lock_guard guard(m_lock);
        return m_open.count(provider) != 0;
    }
    bool Close(HCRYPTPROV provider)
    {
        std::lock_guard guard(m_lock);
        // The erase count tells whether the context was open, so a second release of the same
        // number is reported as an error.
        return m_open.erase(provider) != 0;
    }

private:
    static constexpr HCRYPTPROV kStep = 4;
    std::mutex m_lock;
    HCRYPTPROV m_next = 0x10000;
    std::unordered_set<HCRYPTPROV> m_open;
};

ProviderTable& Providers()
{
    static ProviderTable* table = new ProviderTable; // never destroyed: contexts may be released during exit
    return *table;
}

// The NTE_ codes are signed HRESULT values, while the last error is a DWORD; the cast keeps the
// bits.
DWORD ErrorOf(HRESULT code) { return static_cast<DWORD>(code); }

bool IsKnownProviderType(DWORD type)
{
    for (DWORD known : {PROV_RSA_FULL, PROV_RSA_SIG, PROV_DSS, PROV_RSA_SCHANNEL, PROV_DSS_DH, PROV_RSA_AES})
        if (type == known)
            return true;
    return false;
}

// Shared by the A and W forms, which only test whether the names are empty and so need no
// conversion. The order of the checks decides which error is reported when several apply, and
// *provider is written only on success.
template <class Unit>
BOOL AcquireContext(HCRYPTPROV* provider, const Unit* container, const Unit* providerName, DWORD type, DWORD flags)
{
    if (!provider)
        return platform::Fail(ERROR_INVALID_PARAMETER);
    // A null or empty name asks for the default provider; any other name is refused.
    if (providerName && *providerName)
        return platform::Fail(ErrorOf(NTE_KEYSET_NOT_DEF));
    if (!IsKnownProviderType(type))
        return platform::Fail(ErrorOf(NTE_PROV_TYPE_NOT_DEF));
    if (flags & ~(CRYPT_VERIFYCONTEXT | CRYPT_SILENT))
        return platform::Fail(ErrorOf(NTE_BAD_FLAGS));
    if (!(flags & CRYPT_VERIFYCONTEXT) || (container && *container)) // no key containers exist
        return platform::Fail(ErrorOf(NTE_BAD_KEYSET));
    *provider = Providers().Open();
    return TRUE;
}

} // namespace

BOOL WINAPI CryptAcquireContextA(HCRYPTPROV* phProv, LPCSTR szContainer, LPCSTR szProvider, DWORD dwProvType,
                                 DWORD dwFlags)
{
    return AcquireContext(phProv, szContainer, szProvider, dwProvType, dwFlags);
}

BOOL WINAPI CryptAcquireContextW(HCRYPTPROV* phProv, LPCWSTR szContainer, LPCWSTR szProvider, DWORD dwProvType,
                                 DWORD dwFlags)
{
    return AcquireContext(phProv, szContainer, szProvider, dwProvType, dwFlags);
}

BOOL WINAPI CryptGenRandom(HCRYPTPROV hProv, DWORD dwLen, BYTE* pbBuffer)
{
    // The context only grants access here; the bytes do not depend on which one is passed.
    if (!Providers().IsOpen(hProv))
        return platform::Fail(ErrorOf(NTE_BAD_UID));
    if (!pbBuffer && dwLen != 0)
        return platform::Fail(ERROR_INVALID_PARAMETER);
    // getrandom may deliver fewer bytes than asked, so the loop continues behind those already
    // filled. With a length of 0 it does not run, and a null buffer is accepted.
    for (DWORD filled = 0; filled < dwLen;) {
        const ssize_t got = getrandom(pbBuffer + filled, dwLen - filled, 0);
        // An interrupted call leaves filled unchanged and is repeated; any other error ends the
        // request, possibly with part of the buffer written.
        if (got < 0 && errno != EINTR)
            return platform::Fail(ERROR_GEN_FAILURE);
        if (got > 0)
            filled += static_cast<DWORD>(got);
    }
    return TRUE;
}

BOOL WINAPI CryptReleaseContext(HCRYPTPROV hProv, DWORD dwFlags)
{
    if (dwFlags != 0)
        return platform::Fail(ErrorOf(NTE_BAD_FLAGS));
    if (!Providers().Close(hProv))
        return platform::Fail(ErrorOf(NTE_BAD_UID));
    return TRUE;
}
