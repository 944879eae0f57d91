// Where zerrit finds its settings file and its help page.
#pragma once

#include <string>

namespace zerrit {

// The settings file: the environment variable ZERRIT_INI when set, else zerrit.INI where the user's settings
// are kept ($XDG_CONFIG_HOME/suite/, else ~/.config/suite/, made when missing), else in the current folder.
std::string SettingsFilePath();

// The installation folder as the registry stores it (HKEY_CURRENT_USER\Zerrit, value PATH, a Windows path
// that ends with a backslash); empty when it is not stored.
std::string ReadInstallFolder();

// The help page: the installation folder followed by "documentation\index.html", no separator added (so
// "documentation\index.html" in the current folder when no installation folder is stored).
std::string HelpFilePath();

} // namespace zerrit
