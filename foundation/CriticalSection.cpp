// CriticalSection over the Win32 calls; TryEnterCriticalSection is looked up once by name.
#include "foundation/CriticalSection.h"

namespace {

using TryEnterFunction = BOOL(WINAPI*)(LPCRITICAL_SECTION);

// Looked up on first use and kept for the process; two first calls at once store the same result.
TryEnterFunction LookUpTryEnter()
{
    HMODULE kernel32 = LoadLibraryA("kernel32.dll");
    if (!kernel32)
        return nullptr;
    // Through the generic function pointer type, which converts to any other without a warning.
    const auto function = reinterpret_cast<void (*)()>(GetProcAddress(kernel32, "TryEnterCriticalSection"));
    return reinterpret_cast<TryEnterFunction>(function);
}

} // namespace

CriticalSection::CriticalSection() : section_(new CRITICAL_SECTION)
{
    InitializeCriticalSection(section_);
}

CriticalSection::~CriticalSection()
{
    DeleteCriticalSection(section_);
    delete section_;
}

void CriticalSection::Enter() { EnterCriticalSection(section_); }

void CriticalSection::Leave() { LeaveCriticalSection(section_); }

bool CriticalSection::TryEnter()
{
    static const TryEnterFunction tryEnter = LookUpTryEnter();
    if (!tryEnter) {
        Enter();
        return true;
    }
    return tryEnter(section_) != FALSE;
}
