// EnumerateSecurityPackages, QuerySecurityPackageInfo and FreeContextBuffer. Both list a package only while
// it is usable (sspi_packages.h): whether a package can be used is what its callers ask. The package
// records come in one allocation: the records, then their texts.
#include <sspi.h>

#include "kernel/codepage_registry.h"
#include "sspi/sspi_packages.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace platform::sspi {
namespace {

// Builds package records for callers, in narrow or wide characters, from one set of templates. The
// exported A and W functions choose the record type and the character unit. Enumerate then
// converts all usable packages, Query the one that matches a name, and both pass through
// PackageRecords. The result belongs to the caller until it goes to FreeContextBuffer.
template <class Unit>
std::basic_string<Unit> TextOf(const char* text);
template <>
std::string TextOf<char>(const char* text) { return text; }
template <>
std::u16string TextOf<char16_t>(const char* text) { return Utf8ToWide(text); }

// The records of packages with their texts in one buffer for FreeContextBuffer; nullptr without memory.
template <class Info, class Unit>
Info* PackageRecords(const std::vector<const Package*>& packages)
{
    std::size_t size = packages.size() * sizeof(Info);
    // This pass must count exactly what place writes later, with 2 for the terminators. "NTLM"
    // with "NTLM security package" takes 4 + 21 + 2 = 27 units, or 54 bytes in UTF-16.
    for (const Package* package : packages)
        size += (TextOf<Unit>(package->name).size() + TextOf<Unit>(package->comment).size() + 2) * sizeof(Unit);
    // An empty list still asks for one byte, because calloc may return null for zero bytes and
    // that would read as lack of memory.
    auto* block = static_cast<unsigned char*>(std::calloc(1, size ? size : 1));
    if (!block)
        return nullptr;
    auto* records = reinterpret_cast<Info*>(block);
    // The texts start right behind the last record.
    auto* texts = reinterpret_cast<Unit*>(block + packages.size() * sizeof(Info));
    // Copies one text with its terminator, moves the shared write position past it and returns
    // where the copy starts. The records point into their own block, so they are valid only as
    // long as it is.
    auto place = [&texts](const char* text) {
        const std::basic_string<Unit> converted = TextOf<Unit>(text);
        Unit* start = texts;
        std::memcpy(start, converted.c_str(), (converted.size() + 1) * sizeof(Unit));
        texts += converted.size() + 1;
        return start;
    };
    for (std::size_t i = 0; i < packages.size(); ++i) {
        records[i].fCapabilities = packages[i]->capabilities;
        records[i].wVersion = 1;
        records[i].wRPCID = packages[i]->rpcId;
        records[i].cbMaxToken = packages[i]->maxToken;
        records[i].Name = place(packages[i]->name);
        records[i].Comment = place(packages[i]->comment);
    }
    return records;
}

template <class Info, class Unit>
SECURITY_STATUS Enumerate(ULONG* count, Info** records)
{
    if (!count || !records)
        return SEC_E_INTERNAL_ERROR;
    const std::vector<const Package*> usable = UsablePackages();
    *records = PackageRecords<Info, Unit>(usable);
    // On this path the caller's record pointer is already null, while the count keeps its old
    // value.
    if (!*records)
        return SEC_E_INSUFFICIENT_MEMORY;
    *count = static_cast<ULONG>(usable.size());
    return SEC_E_OK;
}

template <class Info, class Unit>
SECURITY_STATUS Query(const std::string& name, Info** record)
{
    if (!record)
        return SEC_E_INTERNAL_ERROR;
    // The list is a temporary that ends with this statement, but the pointer found leads into the
    // constant package table and stays valid.
    const Package* package = FindPackage(UsablePackages(), name);
    if (!package)
        return SEC_E_SECPKG_NOT_FOUND;
    *record = PackageRecords<Info, Unit>({package});
    return *record ? SEC_E_OK : SEC_E_INSUFFICIENT_MEMORY;
}

} // namespace
} // namespace platform::sspi

using namespace platform::sspi;

SECURITY_STATUS WINAPI EnumerateSecurityPackagesA(ULONG* pcPackages, PSecPkgInfoA* ppPackageInfo)
{
    return Enumerate<SecPkgInfoA, char>(pcPackages, ppPackageInfo);
}

SECURITY_STATUS WINAPI EnumerateSecurityPackagesW(ULONG* pcPackages, PSecPkgInfoW* ppPackageInfo)
{
    return Enumerate<SecPkgInfoW, char16_t>(pcPackages, ppPackageInfo);
}

SECURITY_STATUS WINAPI QuerySecurityPackageInfoA(SEC_CHAR* pszPackageName, PSecPkgInfoA* ppPackageInfo)
{
    // A null name gets the same status as an unknown one, and is checked before the record
    // pointer.
    if (!pszPackageName)
        return SEC_E_SECPKG_NOT_FOUND;
    // The ANSI text goes through UTF-16 to UTF-8, the form in which Query takes a name.
    return Query<SecPkgInfoA, char>(platform::WideToUtf8(platform::AnsiToWide(pszPackageName)), ppPackageInfo);
}

SECURITY_STATUS WINAPI QuerySecurityPackageInfoW(SEC_WCHAR* pszPackageName, PSecPkgInfoW* ppPackageInfo)
{
    if (!pszPackageName)
        return SEC_E_SECPKG_NOT_FOUND;
    return Query<SecPkgInfoW, char16_t>(platform::WideToUtf8(pszPackageName), ppPackageInfo);
}

SECURITY_STATUS WINAPI FreeContextBuffer(PVOID pvContextBuffer)
{
    // This must stay the counterpart of the calloc in PackageRecords. Null is accepted, since free
    // ignores it.
    std::free(pvContextBuffer);
    return SEC_E_OK;
}
