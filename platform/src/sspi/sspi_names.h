// Text arguments of the security-package calls as UTF-8, and GSS-API names made from them.
#pragma once

#include <sspi.h>

#include <gssapi/gssapi.h>

#include <string>

namespace platform::sspi {

// Null stays absent (false); texts are converted from the ANSI code page or UTF-16.
bool TextArgument(const SEC_CHAR* text, std::string& out);
bool TextArgument(const SEC_WCHAR* text, std::string& out);

// A GSS-API name for text of the given type; GSS_C_NO_NAME when it cannot be imported.
gss_name_t ImportName(const std::string& text, gss_OID type);

// The target of a context: "service/host" (or "service@host") as a host-based service; a target with a
// realm ("service/host@REALM") as a Kerberos principal; a computer's name alone as its host service, as
// the name of a computer reaches the computer's own account. An empty target names nothing.
gss_name_t ImportTarget(const std::string& target);

} // namespace platform::sspi
