// GSS-API results as security-package statuses.
#pragma once

#include <sspi.h>

#include <gssapi/gssapi.h>

namespace platform::sspi {

// SEC_E_OK, SEC_I_CONTINUE_NEEDED, or the error status closest to the major and minor codes.
SECURITY_STATUS StatusOf(OM_uint32 major, OM_uint32 minor);

// TimeStamp of a lifetime in seconds from now (GSS_C_INDEFINITE: the largest time).
TimeStamp ExpiryOf(OM_uint32 lifetimeSeconds);

} // namespace platform::sspi
