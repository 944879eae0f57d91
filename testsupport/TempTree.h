#pragma once
// Folders for tests below the temporary directory, made and removed without a shell. A folder that
// cannot be made fails the test at once, and a removal refuses any path that is not strictly below the
// temporary directory, so an empty or mistyped path can never remove anything else.

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace testsupport {

// A new empty folder named PREFIX_XXXXXX below the temporary directory; throws when none can be made.
inline std::string MakeTempTree(const std::string& prefix)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "_XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary folder " + pattern);
    return pattern;
}

// Throws unless path names something strictly below /tmp or the temporary directory, without "..".
inline void RequireBelowTemp(const std::filesystem::path& path)
{
    const std::filesystem::path normal = path.lexically_normal();
    for (const std::filesystem::path& root : {std::filesystem::path("/tmp"), std::filesystem::temp_directory_path()}) {
        const std::filesystem::path below = normal.lexically_relative(root.lexically_normal());
        if (normal.is_absolute() && !below.empty() && below != "." && *below.begin() != "..")
            return;
    }
    throw std::runtime_error("refusing to remove '" + path.string() + "': not below the temporary directory");
}

// Removes path and everything below it (symbolic links are removed, never followed).
inline void RemoveTempTree(const std::string& path)
{
    RequireBelowTemp(path);
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

// Removes everything inside the folder at path and keeps the folder.
inline void EmptyTempTree(const std::string& path)
{
    RequireBelowTemp(path);
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(path))
        std::filesystem::remove_all(entry.path());
}

} // namespace testsupport
