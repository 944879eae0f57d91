// The module table, and LoadLibrary, FreeLibrary, GetModuleHandle and GetProcAddress over the layer's modules.
// The executable has a handle of its own, outside the table; it exports nothing.
#include "kernel/module_table.h"

#include "kernel/codepage_registry.h"
#include "kernel/fail.h"
#include "kernel/process_paths.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace platform {
namespace {

// Answers module lookups from a fixed table instead of loading files. The exported functions bring
// narrow and wide names to one form and go through ModuleTable::Process(), whose slots pair a
// definition with a reference count guarded by the table's mutex. A handle is just an address:
// that of a slot, or of this object for the executable, which the exported functions and
// ModulePath test for before asking the table. Names are reduced to a bare file name before they
// are compared, so a full path into the system directory finds the same slot as the short name.
HINSTANCE__ g_executable{};

// Folds only A to Z; any other letter has to match exactly.
char16_t LowerAscii(char16_t unit) { return unit >= u'A' && unit <= u'Z' ? unit + (u'a' - u'A') : unit; }

bool EqualIgnoringCase(std::u16string_view a, std::u16string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char16_t x, char16_t y) { return LowerAscii(x) == LowerAscii(y); });
}

bool IsSeparator(char16_t unit) { return unit == u'\\' || unit == u'/'; }

// The directory with either separator, without trailing separators.
std::u16string NormalDirectory(std::u16string_view directory)
{
    std::u16string normal(directory);
    std::replace(normal.begin(), normal.end(), u'\\', u'/');
    while (!normal.empty() && normal.back() == u'/')
        normal.pop_back();
    return normal;
}

// The file name a module name means: without directory, ".dll" added when it has no extension, and a
// trailing dot (which says "no extension") removed. Empty when the name has a directory other than the
// system directory.
std::u16string ModuleFileName(std::u16string_view name)
{
    // Searching backwards finds the last separator, and base() of the reverse iterator points just
    // past it, where the file name starts. Without a separator it is name.begin(), so the whole
    // name is the file.
    const auto separator = std::find_if(name.rbegin(), name.rend(), IsSeparator);
    std::u16string file(separator.base(), name.end());
    if (separator != name.rend()) {
        const std::u16string_view directory(name.data(), static_cast<std::size_t>(separator.base() - name.begin()));
        // Both sides are normalised because the directory cut from the name still ends in its
        // separator and may use backslashes.
        if (!EqualIgnoringCase(NormalDirectory(directory), NormalDirectory(SystemDirectory())))
            return {};
    }
    if (file.empty())
        return {};
    // "kernel32" becomes "kernel32.dll", while "kernel32." becomes "kernel32" and so does not
    // match a module called "Kernel32.dll". A name such as "a.b" is left alone.
    if (file.find(u'.') == std::u16string::npos)
        file += u".dll";
    else if (file.back() == u'.')
        file.pop_back();
    return file;
}

} // namespace

ModuleTable::ModuleTable(std::span<const ModuleDefinitionFunction> modules)
{
    // Handles are slot addresses, so none may be handed out before this loop ends: push_back can
    // move the slots.
    for (ModuleDefinitionFunction define : modules)
        m_slots.push_back({&define(), 0});
}

ModuleTable& ModuleTable::Process()
{
    static ModuleTable* table = new ModuleTable(LayerModules()); // never destroyed: modules are freed during exit
    return *table;
}

// Finds a slot by name whether or not it is loaded; Load and Loaded call it with m_lock held and
// decide what the count means.
ModuleTable::Slot* ModuleTable::Find(std::u16string_view name)
{
    const std::u16string file = ModuleFileName(name);
    if (file.empty())
        return nullptr;
    for (auto& slot : m_slots)
        if (EqualIgnoringCase(file, Utf8ToWide(slot.definition->fileName)))
            return &slot;
    return nullptr;
}

ModuleTable::Slot* ModuleTable::LoadedSlot(HMODULE module)
{
    // The handle is only compared with slot addresses, never dereferenced, so a stale or foreign
    // value simply finds nothing. A slot whose count has dropped to zero is treated as unknown
    // unless it is pinned.
    for (auto& slot : m_slots)
        if (HandleOf(slot) == module && IsLoaded(slot))
            return &slot;
    return nullptr;
}

HMODULE ModuleTable::Load(std::u16string_view name)
{
    std::lock_guard guard(m_lock);
    Slot* slot = Find(name);
    if (!slot)
        return Fail(ERROR_MOD_NOT_FOUND, HMODULE(nullptr));
    ++slot->references;
    return HandleOf(*slot);
}

HMODULE ModuleTable::Loaded(std::u16string_view name)
{
    std::lock_guard guard(m_lock);
    Slot* slot = Find(name);
    if (!slot || !IsLoaded(*slot))
        return Fail(ERROR_MOD_NOT_FOUND, HMODULE(nullptr));
    return HandleOf(*slot);
}

BOOL ModuleTable::Free(HMODULE module)
{
    std::lock_guard guard(m_lock);
    Slot* slot = LoadedSlot(module);
    if (!slot)
        return Fail(ERROR_MOD_NOT_FOUND);
    // A pinned module counts as loaded even at zero references, so an extra Free succeeds here;
    // without the test the unsigned count would wrap around.
    if (slot->references > 0)
        --slot->references;
    return TRUE;
}

const ModuleDefinition* ModuleTable::DefinitionOf(HMODULE module)
{
    std::lock_guard guard(m_lock);
    const Slot* slot = LoadedSlot(module);
    return slot ? slot->definition : nullptr;
}

FARPROC ModuleTable::ProcAddress(HMODULE module, const char* name)
{
    // DefinitionOf takes m_lock and releases it again. Holding the lock here as well would
    // deadlock, since std::mutex is not recursive.
    const ModuleDefinition* definition = DefinitionOf(module);
    if (!definition)
        return Fail(ERROR_MOD_NOT_FOUND, FARPROC(nullptr));
    // A value below 0x10000 is an ordinal; the layer's modules export by name only.
    if (reinterpret_cast<std::uintptr_t>(name) < 0x10000)
        return Fail(ERROR_PROC_NOT_FOUND, FARPROC(nullptr));
    // The comparison is case-sensitive, unlike that of module names. A null name never reaches
    // strcmp, because it falls into the ordinal range tested above.
    for (const auto& entry : definition->exports)
        if (std::strcmp(entry.name, name) == 0)
            return entry.address;
    return Fail(ERROR_PROC_NOT_FOUND, FARPROC(nullptr));
}

std::optional<std::u16string> ModulePath(HMODULE module)
{
    // The executable has no slot, so it must be answered before the table is asked, which would
    // report its handle as not loaded.
    if (!module || module == &g_executable)
        return ExecutablePath();
    const ModuleDefinition* definition = ModuleTable::Process().DefinitionOf(module);
    if (!definition)
        return std::nullopt;
    return SystemDirectory() + u"/" + Utf8ToWide(definition->fileName);
}

namespace {

// The narrow form returns a temporary string; the view made from it lasts until the call it is
// passed to returns, so the callee must not keep it.
std::u16string WideName(const char* name) { return AnsiToWide(name); }
std::u16string_view WideName(const char16_t* name) { return name; }

template <class Unit>
HMODULE LoadByName(const Unit* name, HANDLE file, DWORD flags)
{
    constexpr DWORD kKnownFlags = DONT_RESOLVE_DLL_REFERENCES | LOAD_LIBRARY_AS_DATAFILE |
                                  LOAD_WITH_ALTERED_SEARCH_PATH | LOAD_IGNORE_CODE_AUTHZ_LEVEL |
                                  LOAD_LIBRARY_AS_IMAGE_RESOURCE | LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE |
                                  LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_APPLICATION_DIR |
                                  LOAD_LIBRARY_SEARCH_USER_DIRS | LOAD_LIBRARY_SEARCH_SYSTEM32 |
                                  LOAD_LIBRARY_SEARCH_DEFAULT_DIRS;
    // Known flags are accepted but change nothing: every load is the same table lookup. Any
    // unknown bit, a non-null file or a null name fails before a reference is added.
    if (!name || file || (flags & ~kKnownFlags))
        return Fail(ERROR_INVALID_PARAMETER, HMODULE(nullptr));
    return ModuleTable::Process().Load(WideName(name));
}

template <class Unit>
HMODULE HandleByName(const Unit* name)
{
    // A null name means the executable and succeeds without touching the table or the last error.
    return name ? ModuleTable::Process().Loaded(WideName(name)) : &g_executable;
}

} // namespace
} // namespace platform

HMODULE WINAPI LoadLibraryA(LPCSTR lpLibFileName) { return platform::LoadByName(lpLibFileName, nullptr, 0); }
HMODULE WINAPI LoadLibraryW(LPCWSTR lpLibFileName) { return platform::LoadByName(lpLibFileName, nullptr, 0); }

HMODULE WINAPI LoadLibraryExA(LPCSTR lpLibFileName, HANDLE hFile, DWORD dwFlags)
{
    return platform::LoadByName(lpLibFileName, hFile, dwFlags);
}

HMODULE WINAPI LoadLibraryExW(LPCWSTR lpLibFileName, HANDLE hFile, DWORD dwFlags)
{
    return platform::LoadByName(lpLibFileName, hFile, dwFlags);
}

BOOL WINAPI FreeLibrary(HMODULE hLibModule)
{
    // The executable has no reference count, so freeing it succeeds and changes nothing.
    return hLibModule == &platform::g_executable ? TRUE : platform::ModuleTable::Process().Free(hLibModule);
}

HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName) { return platform::HandleByName(lpModuleName); }
HMODULE WINAPI GetModuleHandleW(LPCWSTR lpModuleName) { return platform::HandleByName(lpModuleName); }

FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName)
{
    if (!hModule || hModule == &platform::g_executable) // the executable exports nothing
        return platform::Fail(ERROR_PROC_NOT_FOUND, FARPROC(nullptr));
    return platform::ModuleTable::Process().ProcAddress(hModule, lpProcName);
}
