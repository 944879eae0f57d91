// The platform switch of the KvLib file and directory wrappers. On the NT platform a wide path
// goes to the wide Windows function, looked up in "Kernel32.dll" at each call; elsewhere it is
// converted to the ANSI code page for the ANSI function. A narrow path always goes to the ANSI
// function unchanged. Failures are recorded under the ANSI function's name either way.
#pragma once

#include "foundation/Kernel32Dll.h"
#include "foundation/TextClasses.h"

#include <string>

namespace KvLib {

// True when the wide functions are in use: the system reports the NT platform (asked each call).
bool WideFunctionsInUse();

// For tests: while one lives, WideFunctionsInUse answers false, as on the other platforms.
class ScopedAnsiFunctions {
public:
    ScopedAnsiFunctions();
    ~ScopedAnsiFunctions();
    ScopedAnsiFunctions(const ScopedAnsiFunctions&) = delete;
    ScopedAnsiFunctions& operator=(const ScopedAnsiFunctions&) = delete;
};

// A path as the Windows function of this moment takes it.
class WindowsPath {
public:
    WindowsPath(const widestring& path);
    WindowsPath(const cpstring& path);

    bool IsWide() const { return m_isWide; }
    const WCHAR* Wide() const { return m_wide.c_str(); }
    const char* Ansi() const { return m_ansi.c_str(); }
    // The ANSI form whichever road the path takes (converted when it is wide).
    std::string AnsiForm() const;

    // The wide function WideType named wideName with the UTF-16 path, or ansiFunction with the
    // ANSI path; the other arguments follow the path.
    template <class WideType, class AnsiFunction, class... Args>
    auto Call(const char* wideName, AnsiFunction ansiFunction, Args... args) const
    {
        if (m_isWide)
            return Kernel32Dll::Instance().Lookup<WideType>(wideName)(Wide(), args...);
        return ansiFunction(Ansi(), args...);
    }

private:
    bool m_isWide;
    std::u16string m_wide;  // the path for the wide function
    std::string m_ansi;     // the path for the ANSI function
};

// Reads a text that a Windows function writes into a caller buffer (a current directory, a full
// path): starts with MAX_PATH + 1 characters and calls again with the size the function asks for,
// so a long result is never cut. call(size, buffer) returns the length, the size needed, or 0 on
// failure (text is then untouched). Returns the final length, or 0.
template <class Text, class Call>
DWORD ReadWindowsText(Text& text, Call call)
{
    Text buffer(MAX_PATH + 1, 0);
    for (;;) {
        const DWORD size = static_cast<DWORD>(buffer.size());
        const DWORD length = call(size, buffer.data());
        if (length == 0)
            return 0;
        if (length < size) {
            text.assign(buffer.data(), length);
            return length;
        }
        buffer.assign(length, 0);
    }
}

} // namespace KvLib
