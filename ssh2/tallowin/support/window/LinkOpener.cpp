/*
 * Compares a link's scheme with a short fixed list and passes only matching targets to the shell.
 * OpenLink runs the check itself, so its callers need not call IsOpenableLink first.
 */
#include "ssh2/tallowin/support/window/LinkOpener.h"

#include <cctype>

namespace {

struct LinkScheme {
    std::string_view name;
    bool needsHost;
};

constexpr LinkScheme kOpenableSchemes[] = {
    {"http", true},
    {"https", true},
    {"mailto", false},
};

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool StartsWithHost(std::string_view rest)
{
    if (rest.substr(0, 2) != "//" || rest.size() == 2)
        return false;
    const char first = rest[2];
    return first != '/' && first != '?' && first != '#';
}

} // namespace

bool IsOpenableLink(std::string_view target)
{
    // The first colon ends the scheme: "C:\a.txt" yields "C", which matches no entry.
    const size_t colon = target.find(':');
    if (colon == std::string_view::npos)
        return false;
    const std::string_view scheme = target.substr(0, colon);
    for (const LinkScheme& openable : kOpenableSchemes)
        if (EqualsIgnoringCase(scheme, openable.name))
            return !openable.needsHost || StartsWithHost(target.substr(colon + 1));
    return false;
}

bool OpenLink(LPCSTR target)
{
    if (target == nullptr || !IsOpenableLink(target))
        return false;
    // ShellExecuteA reports success by a value above 32.
    return reinterpret_cast<uintptr_t>(ShellExecuteA(nullptr, "open", target, nullptr, nullptr, SW_SHOWNORMAL)) > 32;
}
