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

std::string ReadInstallFolder()
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Zerrit", 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return {};
    char stored[MAX_PATH] = {};
    DWORD type = 0;
    DWORD size = sizeof(stored) - 1;
    const LSTATUS status = RegQueryValueExA(key, "PATH", nullptr, &type, reinterpret_cast<BYTE*>(stored), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || type != REG_SZ)
        return {};
    return stored;
}

std::string HelpFilePath() { return ReadInstallFolder() + "documentation\\index.html"; }

} // namespace zerrit
