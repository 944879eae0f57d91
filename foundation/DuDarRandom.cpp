/*
 * Shares one cryptographic provider across the process and counts its users. The marker in
 * g_source tells whether the source is started: Init sets it, GenRandom refuses without it, and
 * the Release that drops the last user clears it. WipeWithRandom draws from the same source and
 * falls back to zeros.
 */
#include "foundation/DuDarRandom.h"

#include <wincrypt.h>

namespace {

constexpr LONG InitialisedMarker = 0x471BC622;

struct RandomSource {
    LONG volatile marker = 0;
    CRITICAL_SECTION lock;
    DWORD users = 0;
    HCRYPTPROV provider = 0;
};

RandomSource g_source;

} // namespace

bool DuDarRandom::Init(ErrorInfo& errors)
{
    // Adding 0 is an atomic read of the marker.
    if (InterlockedExchangeAdd(&g_source.marker, 0) == InitialisedMarker) {
        EnterCriticalSection(&g_source.lock);
        ++g_source.users;
        LeaveCriticalSection(&g_source.lock);
        return true;
    }
    InterlockedExchange(&g_source.marker, InitialisedMarker);
    InitializeCriticalSection(&g_source.lock);
    EnterCriticalSection(&g_source.lock);
    g_source.users = 1;
    g_source.provider = 0;
    const bool acquired =
        CryptAcquireContextA(&g_source.provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT) != FALSE;
    if (!acquired)
        errors.AddError("DuDarRandom::Init() - CryptAcquireContext() failed");
    LeaveCriticalSection(&g_source.lock);
    return acquired;
}

void DuDarRandom::Release()
{
    if (InterlockedExchangeAdd(&g_source.marker, 0) != InitialisedMarker)
        return;
    EnterCriticalSection(&g_source.lock);
    // After two Init calls the first Release leaves users at 1 and keeps the provider.
    if (--g_source.users != 0) {
        LeaveCriticalSection(&g_source.lock);
        return;
    }
    // The handle is still 0 when Init could not acquire a provider.
    if (g_source.provider != 0)
        CryptReleaseContext(g_source.provider, 0);
    g_source.provider = 0;
    InterlockedExchange(&g_source.marker, 0);
    LeaveCriticalSection(&g_source.lock);
    DeleteCriticalSection(&g_source.lock);
}

bool DuDarRandom::GenRandom(void* buffer, DWORD length, ErrorInfo& errors)
{
    if (InterlockedExchangeAdd(&g_source.marker, 0) != InitialisedMarker) {
        errors.AddError("DuDarRandom::GenRandom() - not initialized");
        return false;
    }
    // Zero bytes succeed without touching buffer, but only once the source is started.
    if (length == 0)
        return true;
    if (!CryptGenRandom(g_source.provider, length, static_cast<BYTE*>(buffer))) {
        errors.AddError("DuDarRandom::GenRandom() - CryptGenRandom() failed");
        return false;
    }
    return true;
}

void WipeWithRandom(void* block, DWORD bytes)
{
    // A free callback has no way to report errors, so the texts are dropped.
    ErrorInfo discarded;
    if (!DuDarRandom::GenRandom(block, bytes, discarded))
        WipeWithZeros(block, bytes);
}
