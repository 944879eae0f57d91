/*
 * Builds the path of a per-user file, taking a non-empty override variable as it stands and
 * otherwise creating a suite directory under the configuration base; the result is empty when no
 * base is known.
 */
#include <user_config_file.h>

#include <cstdlib>
#include <sys/stat.h>

namespace platform {

std::string UserConfigFile(const char* overrideVariable, const char* fileName)
{
    if (const char* file = std::getenv(overrideVariable); file && *file)
        return file;
    std::string base;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
        base = config;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::string(home) + "/.config";
    else
        return {};
    ::mkdir(base.c_str(), 0700);
    base += "/suite";
    ::mkdir(base.c_str(), 0700);
    return base + "/" + fileName;
}

} // namespace platform
