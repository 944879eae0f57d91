// GetCommandLine: the process's arguments from /proc/self/cmdline, joined with blanks and quoted so that
// the Windows argument rules split the line into the same arguments again.
#include <windows.h>

#include "kernel/codepage_registry.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// An argument as the rules read it: plain when it has no blank, tab or quote; otherwise in quotes, with
// each quote escaped by a backslash and the backslashes before a quote (or the closing quote) doubled.
std::u16string QuotedArgument(std::u16string_view argument)
{
    if (!argument.empty() && argument.find_first_of(u" \t\n\v\"") == std::u16string_view::npos)
        return std::u16string(argument);
    std::u16string quoted = u"\"";
    std::size_t backslashes = 0;
    for (char16_t unit : argument) {
        if (unit == u'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(unit == u'"' ? backslashes * 2 + 1 : backslashes, u'\\');
        quoted += unit;
        backslashes = 0;
    }
    quoted.append(backslashes * 2, u'\\');
    quoted += u'"';
    return quoted;
}

std::u16string BuildCommandLine()
{
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    const std::string arguments{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::u16string line;
    for (std::size_t start = 0; start < arguments.size();) {
        const std::size_t end = std::min(arguments.find('\0', start), arguments.size());
        if (!line.empty())
            line += u' ';
        line += QuotedArgument(platform::Utf8ToWide(std::string_view(arguments).substr(start, end - start)));
        start = end + 1;
    }
    return line;
}

std::u16string& WideCommandLine()
{
    static std::u16string line = BuildCommandLine();
    return line;
}

} // namespace

LPWSTR WINAPI GetCommandLineW() { return WideCommandLine().data(); }

LPSTR WINAPI GetCommandLineA()
{
    static std::string line = platform::WideToAnsi(WideCommandLine());
    return line.data();
}
