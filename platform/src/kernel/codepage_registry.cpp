// Which page a code-page number names: the configured ANSI and OEM pages, UTF-8 and the table pages.
#include "kernel/codepage_registry.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace platform {
namespace {

// The page that a variable's value names, else UTF-8.
UINT CodePageOfValue(const char* value)
{
    if (!value || !*value)
        return CP_UTF8;
    char* end = nullptr;
    const unsigned long number = std::strtoul(value, &end, 10);
    if (*end != '\0' || number > 0xFFFFu || !IsSupportedCodePageNumber(static_cast<UINT>(number)))
        return CP_UTF8;
    return static_cast<UINT>(number);
}

// One variable's page as last read, with what identifies the environment it was read from. The C library
// never changes an entry's text in place: setting a variable stores a new entry, unsetting one moves the
// entries after it down, and adding one grows the list. So while the list is the same array, holds the same
// entry at `index` (or, for an absent variable, still ends at `index` after the same last entry), the
// variable is unchanged and its page is not read again.
struct ConfiguredRead {
    char** environment = nullptr;
    std::size_t index = 0;        // of the variable's entry; the entry count when it is absent
    const char* entry = nullptr;  // environment[index]; the last entry (null for none) when absent
    bool found = false;
    bool read = false;
    UINT page = CP_UTF8;
};

bool StillCurrent(const ConfiguredRead& last)
{
    if (!last.read || environ != last.environment || environ == nullptr)
        return false;
    if (last.found)
        return environ[last.index] == last.entry;
    return environ[last.index] == nullptr && (last.index == 0 || environ[last.index - 1] == last.entry);
}

// The page named by the variable (name followed by "="), else UTF-8. Each thread keeps its last read, so a
// call reads the environment again only after it has changed.
UINT ConfiguredCodePage(ConfiguredRead& last, std::string_view prefix)
{
    if (StillCurrent(last))
        return last.page;
    ConfiguredRead read;
    read.environment = environ;
    read.read = true;
    std::size_t i = 0;
    for (; environ != nullptr && environ[i] != nullptr; ++i) {
        if (std::strncmp(environ[i], prefix.data(), prefix.size()) == 0) {
            read.found = true;
            break;
        }
    }
    read.index = i;
    read.entry = read.found ? environ[i] : i > 0 ? environ[i - 1] : nullptr;
    read.page = CodePageOfValue(read.found ? read.entry + prefix.size() : nullptr);
    last = read;
    return read.page;
}

thread_local ConfiguredRead t_ansiRead;
thread_local ConfiguredRead t_oemRead;

UINT ResolvePseudoNumber(UINT codePage)
{
    switch (codePage) {
    case CP_ACP:
    case CP_THREAD_ACP:
        return GetACP();
    case CP_OEMCP:
        return GetOEMCP();
    case CP_MACCP:
        return 10000;
    default:
        return codePage;
    }
}

} // namespace

bool CodePage::IsLeadByte(BYTE byte) const
{
    const BYTE* ranges = Info().leadBytes;
    for (std::size_t i = 0; i + 1 < MAX_LEADBYTES && ranges[i] != 0; i += 2)
        if (byte >= ranges[i] && byte <= ranges[i + 1])
            return true;
    return false;
}

bool IsSupportedCodePageNumber(UINT codePage) { return codePage == CP_UTF8 || HasTableCodePage(codePage); }

const CodePage* FindCodePage(UINT codePage)
{
    const UINT number = ResolvePseudoNumber(codePage);
    if (number == CP_UTF8)
        return &Utf8CodePage();
    return FindTableCodePage(number);
}

std::size_t WholeCharPrefix(const CodePage& page, std::string_view text, std::size_t maxBytes)
{
    const auto* bytes = reinterpret_cast<const BYTE*>(text.data());
    std::size_t boundary = 0;
    while (boundary < text.size()) {
        const std::size_t next = boundary + page.Decode(bytes + boundary, text.size() - boundary).length;
        if (next > maxBytes)
            break;
        boundary = next;
    }
    return boundary;
}

} // namespace platform

UINT WINAPI GetACP() { return platform::ConfiguredCodePage(platform::t_ansiRead, "SUITE_ANSI_CODEPAGE="); }

UINT WINAPI GetOEMCP() { return platform::ConfiguredCodePage(platform::t_oemRead, "SUITE_OEM_CODEPAGE="); }
