/*
 * Checks how modules are found by name, how their exports are looked up and how references to them
 * are counted. The first two tests use the process's own table through the Windows calls, with
 * kernel32 as a module that is always there. The last one builds a separate table from
 * SampleModule, so that its reference count starts from nothing and a module can really be
 * unloaded.
 */
#include <windows.h>

#include "../src/kernel/module_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

int Answer() { return 42; }

// The definition is a function's static object, so the reference returned stays valid for any
// table built on it.
const platform::ModuleDefinition& SampleModule()
{
    static const platform::ModuleDefinition module{"Sample.dll", {platform::Export("Answer", Answer)}, false};
    return module;
}

const platform::ModuleDefinitionFunction kSampleModules[] = {SampleModule};

// Gives "" if the directory cannot be read; the paths built from it below would then not match.
std::string SystemDirectory()
{
    char directory[MAX_PATH * 4];
    return GetSystemDirectoryA(directory, sizeof(directory)) ? directory : "";
}

TEST(LoadLibrary, MatchesModuleNames)
{
    const HMODULE kernel = GetModuleHandleA("Kernel32.dll");
    ASSERT_NE(kernel, nullptr);
    const std::string directory = SystemDirectory();
    // Case does not matter, a missing extension is taken as .dll, and a path counts if its
    // directory is the system one, with either slash and even a doubled one.
    for (const std::string& name : std::vector<std::string>{"Kernel32.dll", "kernel32", "KERNEL32.DLL", "Kernel32.Dll",
                                                             directory + "\\kernel32.dll", directory + "/Kernel32.dll", directory + "//kernel32"}) {
        EXPECT_EQ(LoadLibraryA(name.c_str()), kernel) << name;
        EXPECT_EQ(GetModuleHandleA(name.c_str()), kernel) << name;
    }
    EXPECT_EQ(LoadLibraryW(u"kernel32.dll"), kernel);
    EXPECT_EQ(LoadLibraryExA("kernel32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32), kernel);

    // A trailing dot means "no extension", so "kernel32." names a file "kernel32".
    for (const std::string& name : std::vector<std::string>{"kernel32.so", "nothere.dll", "/elsewhere/kernel32.dll",
                                                             "kernel32.dll.dll", "kernel32.", "", directory + "\\", "kernel"}) {
        // Reset for each name so that the error checked is known to come from this load.
        SetLastError(0);
        EXPECT_EQ(LoadLibraryA(name.c_str()), nullptr) << name;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND)) << name;
    }
    SetLastError(0);
    EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(LoadLibraryExW(u"kernel32", nullptr, 0x80000000u), nullptr);
}

TEST(GetProcAddress, FindsExportsByExactName)
{
    const HMODULE kernel = LoadLibraryA("kernel32.dll");
    ASSERT_NE(kernel, nullptr);
    // Looking the function up must give the same address as linking to it directly.
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(kernel, "CreateFileW")),
              reinterpret_cast<void*>(&CreateFileW));

    // A handle of null or of the executable is a valid module without this export, so the
    // procedure is what is missing. The address of the table itself is no module at all and gives
    // the other error. An export number is passed as a small integer in place of the name pointer.
    struct Case {
        HMODULE module;
        const char* name;
        DWORD error;
    } cases[] = {
        {kernel, "createfilew", ERROR_PROC_NOT_FOUND},
        {kernel, "NoSuchFunction", ERROR_PROC_NOT_FOUND},
        {kernel, reinterpret_cast<const char*>(static_cast<std::uintptr_t>(1)), ERROR_PROC_NOT_FOUND}, // ordinal
        {nullptr, "CreateFileW", ERROR_PROC_NOT_FOUND},          // the executable
        {GetModuleHandleA(nullptr), "CreateFileW", ERROR_PROC_NOT_FOUND},
        {reinterpret_cast<HMODULE>(&cases), "CreateFileW", ERROR_MOD_NOT_FOUND},
    };
    for (const auto& c : cases) {
        SetLastError(0);
        EXPECT_EQ(GetProcAddress(c.module, c.name), nullptr);
        EXPECT_EQ(GetLastError(), c.error);
    }
    // Freeing does not unload kernel32, so the handle may still be used afterwards.
    EXPECT_TRUE(FreeLibrary(kernel));
    EXPECT_NE(GetProcAddress(kernel, "CreateFileW"), nullptr); // always loaded
}

TEST(ModuleTable, CountsReferences)
{
    // A table of its own keeps the counts apart from loads made elsewhere in the process.
    platform::ModuleTable table(kSampleModules);
    SetLastError(0);
    EXPECT_EQ(table.Loaded(u"sample"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));

    const HMODULE first = table.Load(u"sample");
    ASSERT_NE(first, nullptr);
    // The second load, under another spelling, returns the same handle and raises the count to 2.
    EXPECT_EQ(table.Load(u"SAMPLE.DLL"), first);
    // The step through void (*)() is the usual neutral function type between two casts; the call
    // is valid because the final type is the real one of Answer.
    auto answer = reinterpret_cast<int (*)()>(reinterpret_cast<void (*)()>(table.ProcAddress(first, "Answer")));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);

    EXPECT_TRUE(table.Free(first));
    // Asking whether a module is loaded takes no reference: after two loads, two frees are enough
    // to unload it although this query came between them.
    EXPECT_EQ(table.Loaded(u"sample.dll"), first); // one reference left
    EXPECT_TRUE(table.Free(first));
    EXPECT_EQ(table.Loaded(u"sample.dll"), nullptr);
    SetLastError(0);
    EXPECT_EQ(table.ProcAddress(first, "Answer"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    SetLastError(0);
    EXPECT_FALSE(table.Free(first));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    // The handle was refused while the module was unloaded and becomes valid again with this load.
    EXPECT_EQ(table.Load(u"sample"), first); // loads again under the same handle
}

} // namespace
