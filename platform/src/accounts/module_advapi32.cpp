// "Advapi32.dll": the account and registry functions callers look up by name.
#include "kernel/module_table.h"

namespace platform {

// Pairs export names with functions in a table built on the first call; later calls return the
// same static object, so callers can keep the reference while the program runs.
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
            Export("RegNotifyChangeKeyValue", RegNotifyChangeKeyValue),
        },
        false,
    };
    return module;
}

} // namespace platform
