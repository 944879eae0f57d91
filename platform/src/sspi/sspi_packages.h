// The security packages the layer offers and the GSS-API mechanism behind each.
#pragma once

#include <sspi.h>

#include <gssapi/gssapi.h>

#include <span>
#include <string_view>

namespace platform::sspi {

struct Package {
    const char* name;     // exact, as callers ask for it
    const char* comment;
    ULONG capabilities;   // SECPKG_FLAG_*
    USHORT rpcId;
    ULONG maxToken;
    gss_OID_desc mechanism;
};

// The packages whose mechanism the system's GSS-API has, in table order.
std::span<const Package* const> AvailablePackages();
// An available package by its exact name, or nullptr.
const Package* FindPackage(std::string_view name);

} // namespace platform::sspi
