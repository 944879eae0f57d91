// The security packages the layer offers and the GSS-API mechanism behind each. A package is installed
// when the system's GSS-API has its mechanism, and usable while the current user has initiator
// credentials for it: Kerberos an unexpired ticket in the credential cache, NTLM the mechanism's own
// (its user file).
#pragma once

#include <sspi.h>

#include <gssapi/gssapi.h>

#include <span>
#include <string_view>
#include <vector>

namespace platform::sspi {

struct Package {
    const char* name;     // exact, as callers ask for it
    const char* comment;
    ULONG capabilities;   // SECPKG_FLAG_*
    USHORT rpcId;
    ULONG maxToken;
    gss_OID_desc mechanism;
    // The host-based service name the mechanism gets when the caller names no target; null when the
    // package needs a target.
    const char* noTarget;
};

// The installed packages, in table order.
std::span<const Package* const> InstalledPackages();
// A package of the list by its exact name, or nullptr.
const Package* FindPackage(std::span<const Package* const> packages, std::string_view name);
// The installed packages that are usable now, in table order: asked again at every call, since a
// ticket comes, expires and goes while the process runs.
std::vector<const Package*> UsablePackages();

} // namespace platform::sspi
