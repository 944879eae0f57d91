// The modules the layer provides in place of DLL files, for LoadLibrary, GetModuleHandle and GetProcAddress.
// A module is a file name and the functions it exports by name. Each module is defined by a function in the
// file that implements its functions (its table is built on first use, so lookups also work during static
// initialisation) and listed in module_list.cpp. The list is explicit because a self-registering object in a
// file of this static library would be dropped by the linker whenever nothing else in that file is used, and
// these functions are reached only by name.
#pragma once

#include <windows.h>

#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

struct ModuleExport {
    const char* name;
    FARPROC address;
};

template <class Function>
ModuleExport Export(const char* name, Function* function)
{
    // Through the generic function type, which converts to and from any function pointer without a warning.
    return {name, reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(function))};
}

struct ModuleDefinition {
    const char* fileName;               // as GetModuleFileName shows it, for example "Kernel32.dll"
    std::vector<ModuleExport> exports;  // names are matched exactly
    bool pinned;                        // loaded for the whole process: FreeLibrary never unloads it
};

using ModuleDefinitionFunction = const ModuleDefinition& (*)();

// Every module of the layer (module_list.cpp).
std::span<const ModuleDefinitionFunction> LayerModules();

// The module definitions, one per file that implements a module.
const ModuleDefinition& Kernel32Module();
const ModuleDefinition& Advapi32Module();
const ModuleDefinition& Secur32Module();
const ModuleDefinition& SecurityModule();

// A set of modules with their reference counts. A module handle is the address of the module's slot.
class ModuleTable {
public:
    explicit ModuleTable(std::span<const ModuleDefinitionFunction> modules);

    // The layer's modules, as LoadLibrary and friends see them.
    static ModuleTable& Process();

    // Adds a reference; nullptr with ERROR_MOD_NOT_FOUND when no module has that name (see system.h).
    HMODULE Load(std::u16string_view name);
    // A loaded module without adding a reference, or nullptr with ERROR_MOD_NOT_FOUND.
    HMODULE Loaded(std::u16string_view name);
    // Drops a reference; FALSE with ERROR_MOD_NOT_FOUND when the handle names no loaded module.
    BOOL Free(HMODULE module);
    // The definition of a loaded module, or nullptr.
    const ModuleDefinition* DefinitionOf(HMODULE module);
    // An export of a loaded module: nullptr with ERROR_MOD_NOT_FOUND or ERROR_PROC_NOT_FOUND.
    FARPROC ProcAddress(HMODULE module, const char* name);

private:
    struct Slot {
        const ModuleDefinition* definition;
        unsigned references; // Load calls not yet matched by Free
    };
    static HMODULE HandleOf(Slot& slot) { return reinterpret_cast<HMODULE>(&slot); }
    static bool IsLoaded(const Slot& slot) { return slot.definition->pinned || slot.references > 0; }
    Slot* LoadedSlot(HMODULE module);
    Slot* Find(std::u16string_view name);

    std::mutex m_lock;
    std::vector<Slot> m_slots; // fixed after construction, so handles stay valid
};

// The path GetModuleFileName reports for a module handle (null: the executable), or nullopt when the handle
// names no loaded module.
std::optional<std::u16string> ModulePath(HMODULE module);

} // namespace platform
