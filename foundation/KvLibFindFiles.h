// KvLib::FindFiles: lists every entry matching a pattern ("." and ".." included) in the order
// Windows returns them. Raising form: failures raise KvLib::DirException; a pattern that matches
// nothing is a failure of FindFirstFileA() (ERROR_FILE_NOT_FOUND). The wide find functions are
// used on the NT platform, the ANSI ones with the converted pattern elsewhere.
#pragma once

#include "foundation/KvLibExceptions.h"

#include <vector>

namespace KvLib {

// One listed entry; the short name is not kept.
struct FileEntry {
    DWORD attributes = 0;
    FILETIME creationTime{};
    FILETIME lastAccessTime{};
    FILETIME lastWriteTime{};
    ULONGLONG size = 0;
    widestring name;
};

class FindFiles : public Win32Result {
public:
    // Empties entries, then lists into it; on a failure of FindNextFile the entries listed so far stay.
    FindFiles(const widestring& pattern, std::vector<FileEntry>& entries);
    // Closes the search handle.
    ~FindFiles() override;
    FindFiles(const FindFiles&) = delete;
    FindFiles& operator=(const FindFiles&) = delete;

private:
    bool FindFirst(const widestring& pattern);
    bool FindNext();
    FileEntry CurrentEntry();

    bool m_wide;                     // the wide find functions are in use
    WIN32_FIND_DATAA m_narrowData{}; // the current entry when m_wide is false
    WIN32_FIND_DATAW m_wideData{};   // the current entry when m_wide is true
    HANDLE m_findHandle = INVALID_HANDLE_VALUE;
};

} // namespace KvLib
