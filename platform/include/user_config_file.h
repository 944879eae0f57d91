// Where the layer keeps a user's files (the registry store, the data-protection key), and where the
// programs keep their own per-user settings beside them.
#pragma once

#include <string>

namespace platform {

// The file named by the environment variable overrideVariable when it is set, else
// $XDG_CONFIG_HOME/suite/fileName, else ~/.config/suite/fileName (the folders are created with mode 0700);
// empty when there is neither a configuration folder nor a home folder.
std::string UserConfigFile(const char* overrideVariable, const char* fileName);

} // namespace platform
