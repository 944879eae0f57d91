// Where zerrit finds its settings file and its help page.
#pragma once

#include <optional>
#include <string>

namespace zerrit {

// The settings file: the environment variable ZERRIT_INI when set, else the program file's name with the
// extension ".INI", in the program's folder. programFile is the program's full path (UTF-8).
std::string SettingsFilePath(const std::string& programFile);

// The installation folder stored in the registry (HKEY_CURRENT_USER\Zerrit, value PATH), ending with a
// separator; nullopt when it is not stored.
std::optional<std::string> ReadInstallFolder();

// The help page: "documentation/index.html" in the installation folder, or in the program's folder when
// no installation folder is stored.
std::string HelpFilePath(const std::string& programFile);

} // namespace zerrit
