// "Secur32.dll" and "Security.dll": the security-package functions, looked up by name. Both names give the
// same functions, as either library name is loaded depending on the system version.
#include "kernel/module_table.h"

#include <sspi.h>

namespace platform {
namespace {

std::vector<ModuleExport> SecurityExports()
{
    return {
        Export("AcquireCredentialsHandleA", AcquireCredentialsHandleA),
        Export("AcquireCredentialsHandleW", AcquireCredentialsHandleW),
        Export("DeleteSecurityContext", DeleteSecurityContext),
        Export("EnumerateSecurityPackagesA", EnumerateSecurityPackagesA),
        Export("EnumerateSecurityPackagesW", EnumerateSecurityPackagesW),
        Export("FreeContextBuffer", FreeContextBuffer),
        Export("FreeCredentialsHandle", FreeCredentialsHandle),
        Export("InitializeSecurityContextA", InitializeSecurityContextA),
        Export("InitializeSecurityContextW", InitializeSecurityContextW),
        Export("MakeSignature", MakeSignature),
        Export("QuerySecurityPackageInfoA", QuerySecurityPackageInfoA),
        Export("QuerySecurityPackageInfoW", QuerySecurityPackageInfoW),
        Export("VerifySignature", VerifySignature),
    };
}

} // namespace

const ModuleDefinition& Secur32Module()
{
    static const ModuleDefinition module{"Secur32.dll", SecurityExports(), false};
    return module;
}

const ModuleDefinition& SecurityModule()
{
    static const ModuleDefinition module{"Security.dll", SecurityExports(), false};
    return module;
}

} // namespace platform
