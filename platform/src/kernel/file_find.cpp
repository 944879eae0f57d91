// FindFirstFileA/W, FindNextFileA/W and FindClose. A search lists the matching entries of one
// directory when it starts, "." and ".." first, the rest ordered by name without regard to case.
#include "kernel/fail.h"
#include "kernel/file_path_error.h"
#include "kernel/file_status.h"
#include "kernel/file_wildcard.h"
#include "kernel/kernel_object.h"
#include "kernel/path_map.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <tuple>
#include <vector>

namespace platform {
namespace {

// Runs directory searches from a list made at the start. The path is split into a directory and a
// pattern, the matching entries are read with their status and sorted, and the list moves into a
// search object behind a handle. Each later call hands out one entry from that object, so files
// created or deleted meanwhile do not change the names a running search returns. Closing checks
// the kind of handle before removing it.
struct FoundEntry {
    std::string name;
    FileStatus status;
};

// Holds the list and the position of the next entry. The position stops at the size of the list,
// so calls after the end keep returning null.
class FindSearch : public KernelObject {
public:
    explicit FindSearch(std::vector<FoundEntry> entries) : m_entries(std::move(entries)) {}
    const char* KindName() const override { return "Find"; }

    // The next entry, or nullptr once all have been handed out.
    const FoundEntry* Next() { return m_next < m_entries.size() ? &m_entries[m_next++] : nullptr; }

private:
    std::vector<FoundEntry> m_entries;
    std::size_t m_next = 0;
};

// Owns the directory stream and closes it on every way out of the listing. Copying is disabled
// because two owners would close it twice. A failed opendir leaves null, with the reason in errno.
class DirectoryStream {
public:
    explicit DirectoryStream(const std::string& path) : m_dir(opendir(path.c_str())) {}
    ~DirectoryStream()
    {
        if (m_dir != nullptr)
            closedir(m_dir);
    }
    DirectoryStream(const DirectoryStream&) = delete;
    DirectoryStream& operator=(const DirectoryStream&) = delete;
    DIR* Get() const { return m_dir; }

private:
    DIR* m_dir;
};

int DotRank(const std::string& name) { return name == "." ? 0 : name == ".." ? 1 : 2; }

// Folds ASCII letters only; the bytes of other UTF-8 characters pass through unchanged.
std::string FoldedName(std::string name)
{
    for (char& c : name)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return name;
}

bool ListedBefore(const FoundEntry& a, const FoundEntry& b)
{
    auto key = [](const FoundEntry& entry) {
        // The exact name breaks ties between names that differ only in case, so "A" comes before
        // "a" whatever order readdir gives.
        return std::make_tuple(DotRank(entry.name), FoldedName(entry.name), entry.name);
    };
    return key(a) < key(b);
}

// The matching entries of the directory, or an error code.
DWORD ListMatches(const std::string& directory, const std::string& pattern, std::vector<FoundEntry>& found)
{
    DirectoryStream stream(directory);
    // A missing directory is a missing path, which keeps it apart from ERROR_FILE_NOT_FOUND for a
    // directory without matches.
    if (stream.Get() == nullptr)
        return errno == ENOENT ? DWORD(ERROR_PATH_NOT_FOUND) : PathError(errno, directory);
    while (dirent* entry = readdir(stream.Get())) {
        if (!MatchesWildcard(pattern, entry->d_name))
            continue;
        FoundEntry item{entry->d_name, {}};
        if (QueryStatus(dirfd(stream.Get()), entry->d_name, item.status) != 0) {
            item.status = FileStatus{}; // a dangling link: listed without times
            item.status.isLink = IsLinkAt(dirfd(stream.Get()), entry->d_name);
        }
        found.push_back(std::move(item));
    }
    std::sort(found.begin(), found.end(), ListedBefore);
    // An empty result is an error, so a successful call has at least one entry, which FindFirst
    // relies on.
    return found.empty() ? DWORD(ERROR_FILE_NOT_FOUND) : DWORD(ERROR_SUCCESS);
}

void CopyName(const std::string& name, CHAR (&out)[MAX_PATH])
{
    // Longer names are cut to leave room for the terminator.
    std::size_t length = std::min(name.size(), std::size_t(MAX_PATH - 1));
    std::memcpy(out, name.data(), length);
    out[length] = 0;
}

void CopyName(const std::string& name, WCHAR (&out)[MAX_PATH])
{
    // The length is counted after the conversion, in UTF-16 units and not in UTF-8 bytes.
    std::u16string wide = Utf8ToUtf16(name);
    std::size_t length = std::min(wide.size(), std::size_t(MAX_PATH - 1));
    wide.copy(out, length);
    out[length] = 0;
}

template <class Data>
void Fill(const FoundEntry& entry, Data& data)
{
    data = Data{};
    data.dwFileAttributes = entry.status.Attributes();
    data.ftCreationTime = entry.status.creation;
    data.ftLastAccessTime = entry.status.lastAccess;
    data.ftLastWriteTime = entry.status.lastWrite;
    // The 64-bit size is split in two halves: 5 GiB, 0x140000000, gives 1 in the high part and
    // 0x40000000 in the low part.
    data.nFileSizeHigh = static_cast<DWORD>(entry.status.size >> 32);
    data.nFileSizeLow = static_cast<DWORD>(entry.status.size & 0xFFFFFFFFu);
    CopyName(entry.name, data.cFileName);
}

template <class Char, class Data>
HANDLE FindFirst(const Char* fileName, Data* data)
{
    if (data == nullptr)
        return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
    auto path = PathArgument(fileName);
    if (!path)
        return INVALID_HANDLE_VALUE;
    auto slash = path->rfind('/');
    std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : path->substr(0, slash);
    std::string pattern = slash == std::string::npos ? *path : path->substr(slash + 1);
    // A path that ends in a separator names no entry to look for.
    if (pattern.empty())
        return Fail(ERROR_FILE_NOT_FOUND, INVALID_HANDLE_VALUE);
    std::vector<FoundEntry> found;
    if (DWORD error = ListMatches(directory, pattern, found))
        return Fail(error, INVALID_HANDLE_VALUE);
    auto search = std::make_shared<FindSearch>(std::move(found));
    // Next cannot return null here, as the list has at least one entry. This call uses up the
    // first, so FindNext starts with the second.
    Fill(*search->Next(), *data);
    HANDLE handle = InsertHandle(search);
    return handle != nullptr ? handle : INVALID_HANDLE_VALUE;
}

template <class Data>
BOOL FindNext(HANDLE handle, Data* data)
{
    if (data == nullptr)
        return Fail(ERROR_INVALID_PARAMETER);
    auto search = ResolveHandleAs<FindSearch>(handle);
    if (!search)
        return FALSE;
    const FoundEntry* entry = search->Next();
    // The caller's data stays untouched at the end, and the handle stays open until FindClose.
    if (entry == nullptr)
        return Fail(ERROR_NO_MORE_FILES);
    Fill(*entry, *data);
    return TRUE;
}

} // namespace
} // namespace platform

HANDLE WINAPI FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData)
{
    return platform::FindFirst(lpFileName, lpFindFileData);
}

HANDLE WINAPI FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData)
{
    return platform::FindFirst(lpFileName, lpFindFileData);
}

BOOL WINAPI FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData)
{
    return platform::FindNext(hFindFile, lpFindFileData);
}

BOOL WINAPI FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData)
{
    return platform::FindNext(hFindFile, lpFindFileData);
}

BOOL WINAPI FindClose(HANDLE hFindFile)
{
    using namespace platform;
    // Resolving the handle as a search first keeps FindClose from closing a handle of another
    // kind, such as a file.
    if (!ResolveHandleAs<FindSearch>(hFindFile))
        return FALSE;
    return RemoveHandle(hFindFile) ? TRUE : FALSE;
}
