// KvLib::File and KvLib::FileHandle: a file on a shared Win32 handle (open or create, read, write,
// seek, size, type, times). File raises KvLib::FileException; FileHandle is the recording form.
// Every operation first asks Failed() and does nothing at all (no call, outputs untouched) when
// the object holds a failure, so a chain of operations stops at the first failure.
#pragma once

#include "DuDarLib/datavect.h"
#include "foundation/KvLibExceptions.h"
#include "foundation/KvLibHandle.h"
#include "foundation/KvLibPath.h"

namespace KvLib {

template <class Policy>
class BasicFile : public BasicHandle<Policy> {
public:
    // No handle yet, owned: the handle Open stores is closed by the last copy.
    BasicFile() = default;
    // Wraps a handle held elsewhere, never closing it.
    explicit BasicFile(HANDLE handle) : BasicHandle<Policy>(handle, false) {}
    // Opens as Open does.
    BasicFile(const WindowsPath& path, DWORD desiredAccess, DWORD creationDisposition, DWORD flagsAndAttributes,
              DWORD shareMode, LPSECURITY_ATTRIBUTES securityAttributes = nullptr)
    {
        Open(path, desiredAccess, creationDisposition, flagsAndAttributes, shareMode, securityAttributes);
    }

    // CreateFile; the new handle is owned. Failure: "CreateFileA()".
    void Open(const WindowsPath& path, DWORD desiredAccess, DWORD creationDisposition, DWORD flagsAndAttributes,
              DWORD shareMode, LPSECURITY_ATTRIBUTES securityAttributes = nullptr);

    // Reads up to count bytes; count becomes the number read (0 at the end of the file). Unless
    // the position is (0, FILE_CURRENT) it seeks there first; with movePointer false the file
    // pointer is moved back by the bytes read, so the read is a peek. Failures: "ReadFile()",
    // "SetFilePointer()".
    void Read(void* buffer, DWORD& count, LONGLONG offset = 0, DWORD moveMethod = FILE_CURRENT,
              bool movePointer = true);
    // Read into the whole of buffer, which is then resized to the bytes read.
    void ReadAll(datavect<BYTE>& buffer, LONGLONG offset = 0, DWORD moveMethod = FILE_CURRENT,
                 bool movePointer = true);
    // Writes count bytes, positioned as Read; fewer bytes written is a failure "WriteFile()" with
    // ERROR_DISK_FULL.
    void Write(const void* data, DWORD count, LONGLONG offset = 0, DWORD moveMethod = FILE_CURRENT,
               bool movePointer = true);
    // SetFilePointer; the new position is not returned.
    void Seek(DWORD offsetLow, LONG offsetHigh, DWORD moveMethod);
    void GetSize(ULONGLONG& size);
    void GetType(DWORD& type);
    // Each pointer may be null.
    void GetTime(FILETIME* creation, FILETIME* lastAccess, FILETIME* lastWrite);
    // All three times are passed.
    void SetTime(FILETIME creation, FILETIME lastAccess, FILETIME lastWrite);

private:
    // Seeks to a 64-bit position, unless it is (0, FILE_CURRENT); true when nothing failed.
    bool SeekTo(LONGLONG offset, DWORD moveMethod);
    // With movePointer false, moves the pointer back over the bytes just transferred.
    void RestorePointer(bool movePointer, DWORD transferred);
};

using File = BasicFile<StatusBase>;
using FileHandle = BasicFile<FileStatusBase>;

extern template class BasicFile<StatusBase>;
extern template class BasicFile<FileStatusBase>;

} // namespace KvLib
