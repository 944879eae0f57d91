// The platform switch and the paths handed to the Windows functions.
#include "foundation/KvLibPath.h"

#include "foundation/TextConversion.h"

#include <atomic>

namespace KvLib {
namespace {

// Settles which family of Windows functions a path goes to. A WindowsPath asks once, when built,
// and fills only the matching text, so a later switch does not affect it. The switch is a count,
// not a flag, so scopes may overlap: with two alive, ending one still leaves the ANSI functions
// forced.
std::atomic<int> g_ansiFunctionsForced{0};

bool SystemIsNt()
{
    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof(version);
    // A failed version query counts as not NT, which selects the ANSI functions.
    return GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

} // namespace

bool WideFunctionsInUse() { return g_ansiFunctionsForced.load() == 0 && SystemIsNt(); }

ScopedAnsiFunctions::ScopedAnsiFunctions() { ++g_ansiFunctionsForced; }
ScopedAnsiFunctions::~ScopedAnsiFunctions() { --g_ansiFunctionsForced; }

WindowsPath::WindowsPath(const widestring& path) : m_isWide(WideFunctionsInUse())
{
    if (m_isWide)
        m_wide = path;
    else
        m_ansi = ToCodePageString(path, GetACP());
}

WindowsPath::WindowsPath(const cpstring& path) : m_isWide(false), m_ansi(path) {}

std::string WindowsPath::AnsiForm() const
{
    if (!m_isWide)
        return m_ansi;
    return ToCodePageString(widestring(m_wide.c_str(), static_cast<DWORD>(m_wide.size())), GetACP());
}

} // namespace KvLib
