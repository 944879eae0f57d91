// Loading "Kernel32.dll" and looking up its functions.
#include "foundation/Kernel32Dll.h"

#include "foundation/TextConversion.h"

namespace {

constexpr char kLibraryName[] = "Kernel32.dll";
constexpr DWORD kPathBuffer = MAX_PATH + 1;

[[noreturn]] void RaiseFailure(const std::string& call, DWORD errorCode)
{
    cpstring message(GetACP());
    message.assign(call);
    message += " failed. ";
    message += TException::NarrowMessage(SystemError(errorCode));
    throw Kernel32Dll::Err(message);
}

std::string SystemLibraryPath()
{
    char directory[kPathBuffer] = {};
    const UINT length = GetSystemDirectoryA(directory, kPathBuffer);
    // A buffer too small is reported by a return value of the needed size, not by the last error,
    // so that case gets its own code. With 261 characters the longest accepted path has 260.
    if (length == 0 || length >= kPathBuffer)
        RaiseFailure("GetSystemDirectory()", length == 0 ? GetLastError() : ERROR_INSUFFICIENT_BUFFER);
    // The full path keeps LoadLibraryA from searching other directories for the name.
    return std::string(directory, length) + "\\" + kLibraryName;
}

} // namespace

Kernel32Dll::Kernel32Dll() : m_hDll(nullptr)
{
    const std::string path = SystemLibraryPath();
    m_hDll = LoadLibraryA(path.c_str());
    if (m_hDll == nullptr)
        RaiseFailure("LoadLibrary(" + path + ")", GetLastError());
}

// Runs only after a successful load, since a constructor that throws leaves no object to destroy.
Kernel32Dll::~Kernel32Dll() { FreeLibrary(m_hDll); }

const Kernel32Dll& Kernel32Dll::Instance()
{
    // Initialised once even with several threads; if the constructor throws, the next call tries
    // again.
    static const Kernel32Dll instance;
    return instance;
}

FARPROC Kernel32Dll::GetProc(const char* name) const
{
    const FARPROC function = GetProcAddress(m_hDll, name);
    if (function == nullptr)
        RaiseFailure(std::string("GetProcAddress(") + name + ")", GetLastError());
    return function;
}
