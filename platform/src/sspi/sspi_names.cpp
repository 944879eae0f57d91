// Argument texts and GSS-API names.
#include "sspi/sspi_names.h"

#include "kernel/codepage_registry.h"

#include <gssapi/gssapi_krb5.h>

namespace platform::sspi {

// Turns narrow or wide argument texts into UTF-8, and UTF-8 texts into GSS-API names that the
// caller must release.
bool TextArgument(const SEC_CHAR* text, std::string& out)
{
    if (text)
        out = WideToUtf8(AnsiToWide(text));
    // An empty text still returns true, which lets callers tell it from an absent one; for null,
    // out is left untouched.
    return text != nullptr;
}

bool TextArgument(const SEC_WCHAR* text, std::string& out)
{
    if (text)
        out = WideToUtf8(text);
    return text != nullptr;
}

gss_name_t ImportName(const std::string& text, gss_OID type)
{
    OM_uint32 minor = 0;
    gss_buffer_desc buffer{text.size(), const_cast<char*>(text.data())};
    gss_name_t name = GSS_C_NO_NAME;
    if (gss_import_name(&minor, &buffer, type, &name) != GSS_S_COMPLETE)
        return GSS_C_NO_NAME;
    return name;
}

gss_name_t ImportTarget(const std::string& target)
{
    if (target.empty())
        return GSS_C_NO_NAME;
    const std::size_t slash = target.find('/');
    // The realm is looked for only after the slash, so "cifs/srv@REALM" is imported whole as a
    // principal.
    if (slash != std::string::npos && target.find('@', slash) != std::string::npos)
        return ImportName(target, const_cast<gss_OID>(GSS_KRB5_NT_PRINCIPAL_NAME));
    // "cifs/srv" becomes "cifs@srv" and "srv" becomes "host@srv", while "cifs@srv" stays as it is.
    std::string service = target;
    if (slash != std::string::npos)
        service[slash] = '@';
    else if (target.find('@') == std::string::npos)
        service = "host@" + target;
    return ImportName(service, GSS_C_NT_HOSTBASED_SERVICE);
}

} // namespace platform::sspi
