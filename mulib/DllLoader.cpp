// Run-time library loading with failures raised as DllLoader::Err.
#include "mulib/DllLoader.h"

#include "foundation/AssertionFailed.h"

namespace {

// "<call> failed. " and the system error text of code.
[[noreturn]] void RaiseFailure(const std::string& call, DWORD code)
{
    // Gives texts such as "GetProcAddress(GetUserNameW) failed. " followed by the system's
    // wording. The code is passed in by the caller because not every failure leaves a last error.
    cpstring message(CP_ACP);
    message += call;
    message += " failed. ";
    message += TException::NarrowMessage(SystemError(code));
    throw DllLoader::Err(message);
}

} // namespace

DllLoader::DllLoader(bool fromSystemDirectory, const cpstring& name, bool allowFailure)
{
    Load(fromSystemDirectory, name, allowFailure);
}

DllLoader::~DllLoader() { Free(); }

void DllLoader::Load(bool fromSystemDirectory, const cpstring& name, bool allowFailure)
{
    // Loading over a held module would lose its handle, and it would never be released.
    ASSERT(!m_hDll);
    m_hDll = fromSystemDirectory ? LoadFromSystemDirectory(name, allowFailure) : LoadLibrary(name, allowFailure);
}

void DllLoader::Load(const cpstring& name, bool allowFailure) { Load(false, name, allowFailure); }

void DllLoader::Free()
{
    if (m_hDll) {
        FreeLibrary(m_hDll);
        // Cleared so that a Free by hand followed by the destructor releases the library once.
        m_hDll = nullptr;
    }
}

HMODULE DllLoader::LoadLibrary(const cpstring& name, bool allowFailure)
{
    const HMODULE module = LoadLibraryA(name.c_str());
    if (!module && !allowFailure)
        RaiseFailure("LoadLibrary(" + std::string(name) + ")", GetLastError());
    return module;
}

HMODULE DllLoader::LoadFromSystemDirectory(const cpstring& name, bool allowFailure)
{
    char directory[MAX_PATH + 1] = {};
    const UINT length = GetSystemDirectoryA(directory, sizeof directory);
    // With too small a buffer the function returns the size it needs and sets no last error, so
    // that case is reported as ERROR_INSUFFICIENT_BUFFER.
    if (length == 0 || length >= sizeof directory) {
        if (allowFailure)
            return nullptr;
        RaiseFailure("GetSystemDirectory()", length == 0 ? GetLastError() : ERROR_INSUFFICIENT_BUFFER);
    }
    cpstring path(directory, encstring<char>::UpToZero, CP_ACP);
    // A system directory that is a drive root already ends in a separator. The length check above
    // guarantees that path is not empty here.
    if (path.back() != '\\' && path.back() != '/')
        path += '\\';
    path += name;
    // The name is now a full path, so the search order does not apply.
    return LoadLibrary(path, allowFailure);
}

FARPROC DllLoader::GetProc(HMODULE module, const char* name)
{
    const FARPROC function = GetProcAddress(module, name);
    // Callers can use the result without a null test, as a missing function raises here.
    if (!function)
        RaiseFailure("GetProcAddress(" + std::string(name) + ")", GetLastError());
    return function;
}
