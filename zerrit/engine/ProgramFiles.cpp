/*
 * Works out file locations from the user's configuration and the registry, falling back to paths
 * relative to the current folder when these give none.
 */
#include "zerrit/engine/ProgramFiles.h"

#include <user_config_file.h>
#include <windows.h>

namespace zerrit {

std::string SettingsFilePath()
{
    const std::string file = platform::UserConfigFile("ZERRIT_INI", "zerrit.INI");
    return file.empty() ? "zerrit.INI" : file;
}

std::string ReadInstallFolder()
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Zerrit", 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return {};
    char stored[MAX_PATH] = {};
    DWORD type = 0;
    // The last byte is kept back and stays zero, because a registry string may be stored without
    // its terminator.
    DWORD size = sizeof(stored) - 1;
    const LSTATUS status = RegQueryValueExA(key, "PATH", nullptr, &type, reinterpret_cast<BYTE*>(stored), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || type != REG_SZ)
        return {};
    return stored;
}

std::string HelpFilePath() { return ReadInstallFolder() + "documentation\\index.html"; }

} // namespace zerrit
