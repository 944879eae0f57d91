// AcquireCredentialsHandle and FreeCredentialsHandle: the current user's initiator credentials of a package.
#include <sspi.h>

#include "sspi/sspi_names.h"
#include "sspi/sspi_objects.h"
#include "sspi/sspi_status.h"

namespace platform::sspi {
namespace {

// Acquiring initiator credentials only looks for the user's: a mechanism that cannot find them may say no
// more than that it failed (NTLM without a password file).
SECURITY_STATUS AcquisitionStatus(SECURITY_STATUS status)
{
    // StatusOf falls back to SEC_E_INTERNAL_ERROR when neither of its tables knows the failure.
    // More specific results, such as SEC_E_TIME_SKEW, pass through unchanged.
    return status == SEC_E_INTERNAL_ERROR ? SEC_E_NO_CREDENTIALS : status;
}

// The checks run in a fixed order, and the first that fails decides the status. The handle and the
// expiry are written only on success.
SECURITY_STATUS Acquire(bool hasPrincipal, const std::string& principal, bool hasPackage, const std::string& package,
                        ULONG use, PVOID logonId, PVOID authData, SEC_GET_KEY_FN getKey, PCredHandle handle,
                        PTimeStamp expiry)
{
    if (!handle)
        return SEC_E_INVALID_HANDLE;
    // The search covers installed packages, not just usable ones, so missing credentials are
    // reported as a credentials error and not as an unknown package.
    const Package* found = hasPackage ? FindPackage(InstalledPackages(), package) : nullptr;
    if (!found)
        return SEC_E_SECPKG_NOT_FOUND;
    // A logon id, explicit authentication data or a key callback is refused, not ignored, so a
    // caller cannot believe that an identity it supplied was used.
    if (use != SECPKG_CRED_OUTBOUND || logonId || authData || getKey)
        return SEC_E_UNSUPPORTED_FUNCTION;
    gss_name_t name = GSS_C_NO_NAME;
    // A null and an empty principal both leave GSS_C_NO_NAME, which asks for the default
    // credentials.
    if (hasPrincipal && !principal.empty() && (name = ImportName(principal, GSS_C_NT_USER_NAME)) == GSS_C_NO_NAME)
        return SEC_E_UNKNOWN_CREDENTIALS;
    OM_uint32 minor = 0, lifetime = 0;
    // The one-element set limits the request to this package's mechanism; without it the library
    // would choose the mechanisms.
    gss_OID_set_desc mechanisms{1, const_cast<gss_OID>(&found->mechanism)};
    // The owner exists before the call that fills it, so its destructor also covers the error
    // return below.
    auto credential = std::make_shared<Credential>(found);
    const OM_uint32 major = gss_acquire_cred(&minor, name, GSS_C_INDEFINITE, &mechanisms, GSS_C_INITIATE,
                                             &credential->credential, nullptr, &lifetime);
    // Releasing the name writes a minor code too; a separate variable keeps the one StatusOf
    // needs.
    OM_uint32 ignored = 0;
    if (name != GSS_C_NO_NAME)
        gss_release_name(&ignored, &name);
    if (GSS_ERROR(major))
        return AcquisitionStatus(StatusOf(major, minor));
    StoreCredential(std::move(credential), handle);
    if (expiry)
        *expiry = ExpiryOf(lifetime);
    return SEC_E_OK;
}

// The type of the text picks the TextArgument overload, so both exports share one path from here
// on.
template <class Unit>
SECURITY_STATUS AcquireWith(const Unit* principal, const Unit* package, ULONG use, PVOID logonId, PVOID authData,
                            SEC_GET_KEY_FN getKey, PCredHandle handle, PTimeStamp expiry)
{
    std::string principalText, packageText;
    const bool hasPrincipal = TextArgument(principal, principalText);
    const bool hasPackage = TextArgument(package, packageText);
    return Acquire(hasPrincipal, principalText, hasPackage, packageText, use, logonId, authData, getKey, handle,
                   expiry);
}

} // namespace
} // namespace platform::sspi

// The unnamed parameter is the key callback's argument. It is dropped because Acquire refuses any
// callback.
SECURITY_STATUS WINAPI AcquireCredentialsHandleA(SEC_CHAR* pszPrincipal, SEC_CHAR* pszPackage, ULONG fCredentialUse,
                                                 PVOID pvLogonId, PVOID pAuthData, SEC_GET_KEY_FN pGetKeyFn,
                                                 PVOID, PCredHandle phCredential, PTimeStamp ptsExpiry)
{
    return platform::sspi::AcquireWith(pszPrincipal, pszPackage, fCredentialUse, pvLogonId, pAuthData, pGetKeyFn,
                                       phCredential, ptsExpiry);
}

SECURITY_STATUS WINAPI AcquireCredentialsHandleW(SEC_WCHAR* pszPrincipal, SEC_WCHAR* pszPackage,
                                                 ULONG fCredentialUse, PVOID pvLogonId, PVOID pAuthData,
                                                 SEC_GET_KEY_FN pGetKeyFn, PVOID, PCredHandle phCredential,
                                                 PTimeStamp ptsExpiry)
{
    return platform::sspi::AcquireWith(pszPrincipal, pszPackage, fCredentialUse, pvLogonId, pAuthData, pGetKeyFn,
                                       phCredential, ptsExpiry);
}

SECURITY_STATUS WINAPI FreeCredentialsHandle(PCredHandle phCredential)
{
    // This drops only the table's reference. A context made from the credential holds its own, so
    // the GSS-API credential is released with the last of them.
    return platform::sspi::RemoveCredential(phCredential) ? SEC_E_OK : SEC_E_INVALID_HANDLE;
}
