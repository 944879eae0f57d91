// Directory listings over FindFirstFile, FindNextFile and FindClose.
#include "foundation/KvLibFindFiles.h"

#include "foundation/KvLibPath.h"
#include "foundation/TextConversion.h"

namespace KvLib {
namespace {

// The entry of find data; the last name element is zeroed first, so a name never runs past it.
template <class FindData, class Name>
FileEntry EntryOf(FindData& data, Name name)
{
    data.cFileName[MAX_PATH - 1] = 0;
    FileEntry entry;
    entry.attributes = data.dwFileAttributes;
    entry.creationTime = data.ftCreationTime;
    entry.lastAccessTime = data.ftLastAccessTime;
    entry.lastWriteTime = data.ftLastWriteTime;
    // The size comes in two 32-bit halves: high 1 and low 16 give 4294967312.
    entry.size = (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    entry.name = name(data.cFileName);
    return entry;
}

} // namespace

// The choice of wide or narrow functions is made once, before the search starts. FindFirst,
// FindNext and CurrentEntry all follow m_wide, so one listing keeps to one function family and one
// data buffer.
FindFiles::FindFiles(const widestring& pattern, std::vector<FileEntry>& entries) : m_wide(WideFunctionsInUse())
{
    // Clearing comes before the search, so a failed FindFirst leaves the list empty rather than
    // holding old entries.
    entries.clear();
    if (!Conclude<DirException>(!FindFirst(pattern), u"FindFirstFileA()"))
        return;
    for (;;) {
        // The entry is copied out before FindNext, which overwrites the same find data.
        entries.push_back(CurrentEntry());
        if (FindNext())
            continue;
        // FindNext returns false both at the end of the listing and on a failure; only the last
        // error tells them apart, so it is read before any other call.
        if (GetLastError() == ERROR_NO_MORE_FILES)
            return;
        Conclude<DirException>(true, u"FindNextFileA()");
        return;
    }
}

FindFiles::~FindFiles()
{
    // A search that found nothing holds no handle to close.
    if (m_findHandle != INVALID_HANDLE_VALUE)
        FindClose(m_findHandle);
}

bool FindFiles::FindFirst(const widestring& pattern)
{
    if (m_wide)
        m_findHandle = Kernel32Dll::Instance().Lookup<decltype(FindFirstFileW)>("FindFirstFileW")(pattern.c_str(),
                                                                                                  &m_wideData);
    else
        m_findHandle = FindFirstFileA(ToCodePageString(pattern, GetACP()).c_str(), &m_narrowData);
    return m_findHandle != INVALID_HANDLE_VALUE;
}

bool FindFiles::FindNext()
{
    if (m_wide)
        return Kernel32Dll::Instance().Lookup<decltype(FindNextFileW)>("FindNextFileW")(m_findHandle, &m_wideData);
    return FindNextFileA(m_findHandle, &m_narrowData);
}

FileEntry FindFiles::CurrentEntry()
{
    if (m_wide)
        return EntryOf(m_wideData, [](const WCHAR* name) { return widestring(name); });
    return EntryOf(m_narrowData, [](const char* name) {
        return ToWideString(cpstring(name, cpstring::UpToZero, GetACP()));
    });
}

} // namespace KvLib
