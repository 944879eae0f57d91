// Which page a code-page number names: the configured ANSI and OEM pages, UTF-8 and the table pages.
#include "kernel/codepage_registry.h"

#include <cstdlib>
#include <string>

namespace platform {
namespace {

// The page named by an environment variable, else UTF-8.
UINT ConfiguredCodePage(const char* variable)
{
    const char* value = std::getenv(variable);
    if (!value || !*value)
        return CP_UTF8;
    char* end = nullptr;
    const unsigned long number = std::strtoul(value, &end, 10);
    if (*end != '\0' || number > 0xFFFFu || !IsSupportedCodePageNumber(static_cast<UINT>(number)))
        return CP_UTF8;
    return static_cast<UINT>(number);
}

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

UINT WINAPI GetACP() { return platform::ConfiguredCodePage("SUITE_ANSI_CODEPAGE"); }

UINT WINAPI GetOEMCP() { return platform::ConfiguredCodePage("SUITE_OEM_CODEPAGE"); }
