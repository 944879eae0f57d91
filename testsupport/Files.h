// Files for tests: a file's bytes read and written, and folders below the temporary directory made
// and removed without a shell. A folder that cannot be made fails the test at once, and a removal
// refuses any path that is not strictly below the temporary directory, so an empty or mistyped path
// can never remove anything else.
#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

// The file's bytes: empty when it cannot be opened, those before a read error when one comes (as for a
// /proc file of a process that ends meanwhile).
std::string ReadFile(const std::string& path);
// Replaces the file's contents with the bytes (a file that cannot be opened is left alone).
void WriteFile(const std::string& path, const std::string& bytes);

// A new empty folder named PREFIX_XXXXXX below the temporary directory; throws when none can be made.
std::string MakeTempTree(const std::string& prefix);
// Throws unless path names something strictly below /tmp or the temporary directory, without "..".
void RequireBelowTemp(const std::filesystem::path& path);
// Removes path and everything below it (symbolic links are removed, never followed).
void RemoveTempTree(const std::string& path);
// Removes everything inside the folder at path and keeps the folder.
void EmptyTempTree(const std::string& path);

// A folder made by MakeTempTree for one test, removed with the object (its owner's rights on the
// folder itself given back first, for a test that took them away).
class TempDir {
public:
    explicit TempDir(const std::string& prefix = "test") : m_path(MakeTempTree(prefix)) {}
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return m_path; }
    // The path of `name` inside the folder.
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

} // namespace testsupport
