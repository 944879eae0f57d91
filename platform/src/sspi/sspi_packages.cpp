// The package table, filtered once by the mechanisms the GSS-API library reports, and at each call by the
// credentials the user has.
#include "sspi/sspi_packages.h"

#include <cstring>
#include <vector>

namespace platform::sspi {
namespace {

// 1.2.840.113554.1.2.2 and 1.3.6.1.4.1.311.2.2.10, DER contents.
char kKerberosOid[] = "\x2a\x86\x48\x86\xf7\x12\x01\x02\x02";
char kNtlmOid[] = "\x2b\x06\x01\x04\x01\x82\x37\x02\x02\x0a";

constexpr ULONG kCommonCapabilities = SECPKG_FLAG_INTEGRITY | SECPKG_FLAG_PRIVACY | SECPKG_FLAG_CONNECTION |
                                      SECPKG_FLAG_MULTI_REQUIRED | SECPKG_FLAG_IMPERSONATION |
                                      SECPKG_FLAG_ACCEPT_WIN32_NAME | SECPKG_FLAG_NEGOTIABLE |
                                      SECPKG_FLAG_GSS_COMPATIBLE | SECPKG_FLAG_LOGON;

// Kerberos gets a ticket for its target, so a context needs one. NTLM does not authenticate the server,
// so it needs none; the GSS-API still wants a name, and the mechanism turns the one with neither service
// nor host ("@") into no target name in its messages, where any other placeholder would tell the server
// a service that is not its own, which a server that checks target names may refuse.
const Package kPackages[] = {
    {"Kerberos", "Kerberos 5 security package", kCommonCapabilities | SECPKG_FLAG_MUTUAL_AUTH | SECPKG_FLAG_DELEGATION,
     16, 48256, {sizeof kKerberosOid - 1, kKerberosOid}, nullptr},
    {"NTLM", "NTLM security package", kCommonCapabilities | SECPKG_FLAG_TOKEN_ONLY, 10, 2888,
     {sizeof kNtlmOid - 1, kNtlmOid}, "@"},
};

bool SameOid(const gss_OID_desc& a, const gss_OID_desc& b)
{
    return a.length == b.length && std::memcmp(a.elements, b.elements, a.length) == 0;
}

std::vector<const Package*> ProbeMechanisms()
{
    std::vector<const Package*> available;
    OM_uint32 minor = 0;
    gss_OID_set mechanisms = GSS_C_NO_OID_SET;
    if (gss_indicate_mechs(&minor, &mechanisms) != GSS_S_COMPLETE)
        return available;
    for (const auto& package : kPackages)
        for (std::size_t i = 0; i < mechanisms->count; ++i)
            if (SameOid(package.mechanism, mechanisms->elements[i])) {
                available.push_back(&package);
                break;
            }
    gss_release_oid_set(&minor, &mechanisms);
    return available;
}

// Whether the user's initiator credentials of the package can be acquired and have time left (an
// expired ticket may still be acquired, with no lifetime).
bool HasCredentials(const Package& package)
{
    OM_uint32 minor = 0, lifetime = 0;
    gss_OID_set_desc mechanisms{1, const_cast<gss_OID>(&package.mechanism)};
    gss_cred_id_t credential = GSS_C_NO_CREDENTIAL;
    const OM_uint32 major = gss_acquire_cred(&minor, GSS_C_NO_NAME, GSS_C_INDEFINITE, &mechanisms, GSS_C_INITIATE,
                                             &credential, nullptr, &lifetime);
    if (credential != GSS_C_NO_CREDENTIAL)
        gss_release_cred(&minor, &credential);
    return !GSS_ERROR(major) && lifetime > 0;
}

} // namespace

std::span<const Package* const> InstalledPackages()
{
    static const std::vector<const Package*> installed = ProbeMechanisms();
    return installed;
}

const Package* FindPackage(std::span<const Package* const> packages, std::string_view name)
{
    for (const Package* package : packages)
        if (name == package->name)
            return package;
    return nullptr;
}

std::vector<const Package*> UsablePackages()
{
    std::vector<const Package*> usable;
    for (const Package* package : InstalledPackages())
        if (HasCredentials(*package))
            usable.push_back(package);
    return usable;
}

} // namespace platform::sspi
