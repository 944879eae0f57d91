// "Advapi32.dll": the account functions callers look up by name.
#include "kernel/module_table.h"

namespace platform {

const ModuleDefinition& Advapi32Module()
{
    static const ModuleDefinition module{
        "Advapi32.dll",
        {
            Export("GetTokenInformation", GetTokenInformation),
            Export("GetUserNameA", GetUserNameA),
            Export("GetUserNameW", GetUserNameW),
            Export("LookupAccountSidA", LookupAccountSidA),
            Export("LookupAccountSidW", LookupAccountSidW),
            Export("OpenProcessToken", OpenProcessToken),
        },
        false,
    };
    return module;
}

} // namespace platform
