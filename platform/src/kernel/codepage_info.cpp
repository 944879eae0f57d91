// Code-page information: validity, CPINFO and CPINFOEX, lead bytes.
#include "kernel/codepage_registry.h"

#include "kernel/fail.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Answers questions about a code page from the CodePage object that FindCodePage returns, so a
// pseudo number such as CP_ACP is resolved before anything is read. The A and W forms of
// GetCPInfoEx share one template, which fills the common CPINFO part through the same helper as
// GetCPInfo and then adds the extended fields. An unknown page or a null output pointer is refused
// before the output is touched.
template <class Info>
void FillCpInfo(const platform::CodePageInfo& info, Info& out)
{
    // The copies below take their size from the destination, so equal sizes keep them from reading
    // past the source arrays.
    static_assert(sizeof(out.DefaultChar) == sizeof(info.defaultChar) && sizeof(out.LeadByte) == sizeof(info.leadBytes));
    out.MaxCharSize = info.maxCharSize;
    std::memcpy(out.DefaultChar, info.defaultChar, sizeof(out.DefaultChar));
    std::memcpy(out.LeadByte, info.leadBytes, sizeof(out.LeadByte));
}

// CPINFOEX: the narrow name converted unit by unit (the names are ASCII).
template <class InfoEx>
BOOL FillCpInfoEx(UINT codePage, InfoEx* out)
{
    const auto* page = platform::FindCodePage(codePage);
    if (!page || !out)
        return platform::Fail(ERROR_INVALID_PARAMETER);
    const auto& info = page->Info();
    FillCpInfo(info, *out);
    out->UnicodeDefaultChar = info.unicodeDefaultChar;
    // The resolved number, not the one passed in: CP_ACP with 1252 configured reports 1252 and the
    // name "1252 (ANSI - Latin I)".
    out->CodePage = page->Number();
    char name[MAX_PATH];
    const int length = std::snprintf(name, sizeof(name), "%u (%s)", page->Number(), info.name);
    // The + 1 copies the terminating zero as well.
    std::copy(name, name + length + 1, out->CodePageName);
    return TRUE;
}

} // namespace

BOOL WINAPI IsValidCodePage(UINT CodePage)
{
    // The pseudo numbers CP_ACP, CP_OEMCP ... are no code pages of their own.
    return platform::IsSupportedCodePageNumber(CodePage) && platform::FindCodePage(CodePage) != nullptr;
}

BOOL WINAPI GetCPInfo(UINT CodePage, LPCPINFO lpCPInfo)
{
    const auto* page = platform::FindCodePage(CodePage);
    if (!page || !lpCPInfo)
        return platform::Fail(ERROR_INVALID_PARAMETER);
    FillCpInfo(page->Info(), *lpCPInfo);
    return TRUE;
}

BOOL WINAPI GetCPInfoExA(UINT CodePage, DWORD dwFlags, LPCPINFOEXA lpCPInfoEx)
{
    if (dwFlags != 0)
        return platform::Fail(ERROR_INVALID_FLAGS);
    return FillCpInfoEx(CodePage, lpCPInfoEx);
}

BOOL WINAPI GetCPInfoExW(UINT CodePage, DWORD dwFlags, LPCPINFOEXW lpCPInfoEx)
{
    if (dwFlags != 0)
        return platform::Fail(ERROR_INVALID_FLAGS);
    return FillCpInfoEx(CodePage, lpCPInfoEx);
}

BOOL WINAPI IsDBCSLeadByteEx(UINT CodePage, BYTE TestChar)
{
    const auto* page = platform::FindCodePage(CodePage);
    if (!page)
        return platform::Fail(ERROR_INVALID_PARAMETER);
    return page->IsLeadByte(TestChar) ? TRUE : FALSE;
}

BOOL WINAPI IsDBCSLeadByte(BYTE TestChar) { return IsDBCSLeadByteEx(CP_ACP, TestChar); }
