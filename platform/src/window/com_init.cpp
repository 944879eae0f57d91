// COM initialisation as a per-thread count with the threading model of the first call, and the task
// allocator.
#include <objbase.h>

#include <cstdlib>

namespace {

struct ComState {
    unsigned count = 0;  // CoInitialize calls not yet matched by CoUninitialize
    bool apartment = false;
};

thread_local ComState t_com;

} // namespace

HRESULT WINAPI CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit)
{
    constexpr DWORD kKnown = COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE | COINIT_SPEED_OVER_MEMORY;
    if (pvReserved || (dwCoInit & ~kKnown))
        return E_INVALIDARG;
    const bool apartment = (dwCoInit & COINIT_APARTMENTTHREADED) != 0;
    if (t_com.count > 0 && t_com.apartment != apartment)
        return RPC_E_CHANGED_MODE;
    t_com.apartment = apartment;
    return t_com.count++ == 0 ? S_OK : S_FALSE;
}

HRESULT WINAPI CoInitialize(LPVOID pvReserved) { return CoInitializeEx(pvReserved, COINIT_APARTMENTTHREADED); }

void WINAPI CoUninitialize()
{
    if (t_com.count > 0)
        --t_com.count;
}

LPVOID WINAPI CoTaskMemAlloc(SIZE_T cb) { return std::malloc(cb == 0 ? 1 : cb); }

void WINAPI CoTaskMemFree(LPVOID pv) { std::free(pv); }
