/*
 * Reads and writes whole files for tests and manages their temporary folders. Removing a tree and
 * emptying one both pass the same guard first, which throws unless the path lies below a temporary
 * directory.
 */
#include "testsupport/Files.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace testsupport {

std::string ReadFile(const std::string& path)
{
    // Inserting the buffer turns a read error into a stream state: a /proc file of a process that ends
    // while it is read fails with ESRCH, which the buffer throws through a stream iterator.
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream bytes;
    // A file that can't be opened gives an empty string, just like an empty file.
    if (stream)
        bytes << stream.rdbuf();
    return bytes.str();
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string MakeTempTree(const std::string& prefix)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "_XXXXXX")).string();
    // Replaces the six X characters in place, so the pattern becomes the new folder's path.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary folder " + pattern);
    return pattern;
}

void RequireBelowTemp(const std::filesystem::path& path)
{
    const std::filesystem::path normal = path.lexically_normal();
    for (const std::filesystem::path& root : {std::filesystem::path("/tmp"), std::filesystem::temp_directory_path()}) {
        // Compares by text, after ".." is resolved: against /tmp, "/tmp/a/../b" leaves "b" and
        // passes, "/tmp/../etc" leaves "../etc" and is refused, and /tmp itself leaves "." and is
        // refused.
        const std::filesystem::path below = normal.lexically_relative(root.lexically_normal());
        if (normal.is_absolute() && !below.empty() && below != "." && *below.begin() != "..")
            return;
    }
    throw std::runtime_error("refusing to remove '" + path.string() + "': not below the temporary directory");
}

void RemoveTempTree(const std::string& path)
{
    RequireBelowTemp(path);
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

void EmptyTempTree(const std::string& path)
{
    RequireBelowTemp(path);
    // Keeps the folder itself, and throws if an entry can't be removed, whereas RemoveTempTree
    // ignores such errors.
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(path))
        std::filesystem::remove_all(entry.path());
}

TempDir::~TempDir()
{
    std::error_code ignored;
    // Without write and search rights on the folder, an ordinary user couldn't remove its entries,
    // so the owner's rights are added back first.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    RemoveTempTree(m_path);
}

} // namespace testsupport
