// "Kernel32.dll": the kernel functions that callers look up by name. Every function listed here must exist
// in the layer; a function joins the list when its family lands.
#include "kernel/module_table.h"

namespace platform {

const ModuleDefinition& Kernel32Module()
{
    static const ModuleDefinition module{
        "Kernel32.dll",
        {
            Export("GetModuleFileNameW", GetModuleFileNameW),
            Export("GetSystemDirectoryW", GetSystemDirectoryW),
            Export("GetVersionExW", GetVersionExW),
            Export("LoadLibraryW", LoadLibraryW),
            Export("MultiByteToWideChar", MultiByteToWideChar),
            Export("WideCharToMultiByte", WideCharToMultiByte),
        },
        true,
    };
    return module;
}

} // namespace platform
