// Where zerrit finds its settings file and its help page.
#pragma once

#include <string>

namespace zerrit {

// The settings file: the environment variable ZERRIT_INI when set, else the program file's name with the
// extension ".INI", in the program's folder. programFile is the program's full path (UTF-8).
std::string SettingsFilePath(const std::string& programFile);

// The installation folder as the registry stores it (HKEY_CURRENT_USER\Zerrit, value PATH, a Windows path
// that ends with a backslash); empty when it is not stored.
std::string ReadInstallFolder();

// The help page: the installation folder followed by "documentation\index.html", no separator added (so
// "documentation\index.html" in the current folder when no installation folder is stored).
std::string HelpFilePath();

} // namespace zerrit
