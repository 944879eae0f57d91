#include "zerrit/engine/ProgramFiles.h"

#include <windows.h>

#include <cstdlib>

namespace zerrit {
namespace {

std::string FolderOf(const std::string& programFile)
{
    const size_t slash = programFile.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : programFile.substr(0, slash + 1);
}

} // namespace

std::string SettingsFilePath(const std::string& programFile)
{
    if (const char* overridden = std::getenv("ZERRIT_INI"); overridden && *overridden)
        return overridden;
    const std::string folder = FolderOf(programFile);
    std::string name = programFile.substr(folder.size());
    if (const size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0)
        name.erase(dot);
    return folder + name + ".INI";
}

// The value "PATH" of HKEY_CURRENT_USER\Zerrit, as a local path ending with a separator.
std::optional<std::string> ReadInstallFolder()
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Zerrit", 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return std::nullopt;
    char stored[MAX_PATH] = {};
    DWORD type = 0;
    DWORD size = sizeof(stored) - 1;
    const LSTATUS status = RegQueryValueExA(key, "PATH", nullptr, &type, reinterpret_cast<BYTE*>(stored), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || type != REG_SZ || stored[0] == '\0')
        return std::nullopt;
    char full[MAX_PATH];
    const DWORD length = GetFullPathNameA(stored, MAX_PATH, full, nullptr);
    if (length == 0 || length >= MAX_PATH)
        return std::nullopt;
    std::string folder(full, length);
    if (folder.back() != '/')
        folder += '/';
    return folder;
}

std::string HelpFilePath(const std::string& programFile)
{
    return ReadInstallFolder().value_or(FolderOf(programFile)) + "documentation/index.html";
}

} // namespace zerrit
