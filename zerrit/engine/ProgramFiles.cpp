#include "zerrit/engine/ProgramFiles.h"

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

// The registry of the platform layer does not exist yet; until it does, no installation folder is stored
// and the help page is looked for beside the program.
std::optional<std::string> ReadInstallFolder() { return std::nullopt; }

std::string HelpFilePath(const std::string& programFile)
{
    return ReadInstallFolder().value_or(FolderOf(programFile)) + "documentation/index.html";
}

} // namespace zerrit
