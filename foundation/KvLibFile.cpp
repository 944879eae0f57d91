// File operations over CreateFile, ReadFile, WriteFile, SetFilePointer, GetFileSize, GetFileType,
// GetFileTime and SetFileTime.
#include "foundation/KvLibFile.h"

#include "foundation/AssertionFailed.h"

namespace KvLib {

// Runs file calls on the handle that Open stores, passing each outcome to Conclude, which raises
// FileException or records the failure. Read and Write share one path: SeekTo positions the
// pointer, the transfer runs, and RestorePointer undoes the movement when asked. The failure kept
// in the object is the shared state, and SeekTo reports through it whether the transfer may go on.
template <class Policy>
void BasicFile<Policy>::Open(const WindowsPath& path, DWORD desiredAccess, DWORD creationDisposition,
                             DWORD flagsAndAttributes, DWORD shareMode, LPSECURITY_ATTRIBUTES securityAttributes)
{
    if (this->Failed())
        return;
    const HANDLE handle = path.Call<decltype(CreateFileW)>("CreateFileW", CreateFileA, desiredAccess, shareMode,
                                                           securityAttributes, creationDisposition,
                                                           flagsAndAttributes, HANDLE(nullptr));
    // The handle is attached only after success, so a failed open leaves the object's handle as it
    // was.
    if (this->template Conclude<FileException>(handle == INVALID_HANDLE_VALUE, u"CreateFileA()"))
        this->Attach(handle);
}

template <class Policy>
void BasicFile<Policy>::Read(void* buffer, DWORD& count, LONGLONG offset, DWORD moveMethod, bool movePointer)
{
    if (this->Failed() || !SeekTo(offset, moveMethod))
        return;
    DWORD read = 0;
    const BOOL done = ReadFile(this->Get(), buffer, count, &read, nullptr);
    if (!this->template Conclude<FileException>(!done, u"ReadFile()"))
        return;
    // count is set before the pointer is moved back, so it holds the number read even if that last
    // seek fails.
    count = read;
    RestorePointer(movePointer, read);
}

template <class Policy>
void BasicFile<Policy>::ReadAll(datavect<BYTE>& buffer, LONGLONG offset, DWORD moveMethod, bool movePointer)
{
    ASSERT(!buffer.af_);
    DWORD count = buffer.size();
    Read(buffer.begin(), count, offset, moveMethod, movePointer);
    // A failed read leaves the buffer at its full size, so its size tells the bytes read only
    // after success.
    if (this->Succeeded())
        buffer.resize(count);
}

template <class Policy>
void BasicFile<Policy>::Write(const void* data, DWORD count, LONGLONG offset, DWORD moveMethod, bool movePointer)
{
    if (this->Failed() || !SeekTo(offset, moveMethod))
        return;
    DWORD written = 0;
    const BOOL done = WriteFile(this->Get(), data, count, &written, nullptr);
    if (!this->template Conclude<FileException>(!done, u"WriteFile()"))
        return;
    // WriteFile reported success here and so gives no error code; one is supplied. The return
    // skips RestorePointer, so the pointer stays after the part that was written.
    if (written != count) {
        this->template ConcludeWith<FileException>(u"WriteFile()", ERROR_DISK_FULL);
        return;
    }
    RestorePointer(movePointer, written);
}

template <class Policy>
void BasicFile<Policy>::Seek(DWORD offsetLow, LONG offsetHigh, DWORD moveMethod)
{
    if (this->Failed())
        return;
    LONG high = offsetHigh;
    // 0xFFFFFFFF is also a valid low half of a position. Clearing the last error first lets a real
    // failure be told from it.
    SetLastError(NO_ERROR);
    const DWORD low = SetFilePointer(this->Get(), static_cast<LONG>(offsetLow), &high, moveMethod);
    this->template Conclude<FileException>(low == INVALID_SET_FILE_POINTER, u"SetFilePointer()");
}

template <class Policy>
void BasicFile<Policy>::GetSize(ULONGLONG& size)
{
    if (this->Failed())
        return;
    DWORD high = 0;
    // As in Seek, a size whose low half is 0xFFFFFFFF is valid, and only the last error tells it
    // from a failure.
    SetLastError(NO_ERROR);
    const DWORD low = GetFileSize(this->Get(), &high);
    if (this->template Conclude<FileException>(low == INVALID_FILE_SIZE, u"GetFileSize()"))
        size = (static_cast<ULONGLONG>(high) << 32) | low;
}

template <class Policy>
void BasicFile<Policy>::GetType(DWORD& type)
{
    if (this->Failed())
        return;
    // FILE_TYPE_UNKNOWN is returned for a failure and also for a file whose type is unknown; the
    // last error separates the two.
    SetLastError(NO_ERROR);
    const DWORD fileType = GetFileType(this->Get());
    if (this->template Conclude<FileException>(fileType == FILE_TYPE_UNKNOWN, u"GetFileType()"))
        type = fileType;
}

template <class Policy>
void BasicFile<Policy>::GetTime(FILETIME* creation, FILETIME* lastAccess, FILETIME* lastWrite)
{
    if (this->Failed())
        return;
    this->template Conclude<FileException>(!GetFileTime(this->Get(), creation, lastAccess, lastWrite),
                                           u"GetFileTime()");
}

template <class Policy>
void BasicFile<Policy>::SetTime(FILETIME creation, FILETIME lastAccess, FILETIME lastWrite)
{
    if (this->Failed())
        return;
    this->template Conclude<FileException>(!SetFileTime(this->Get(), &creation, &lastAccess, &lastWrite),
                                           u"SetFileTime()");
}

template <class Policy>
bool BasicFile<Policy>::SeekTo(LONGLONG offset, DWORD moveMethod)
{
    if (moveMethod == FILE_CURRENT && offset == 0)
        return true;
    const ULONGLONG bits = static_cast<ULONGLONG>(offset);
    // The halves are cut from the unsigned bits, so negative offsets survive: -40 becomes low
    // 0xFFFFFFD8 and high -1, which SetFilePointer joins again into -40.
    Seek(static_cast<DWORD>(bits), static_cast<LONG>(static_cast<DWORD>(bits >> 32)), moveMethod);
    return this->Succeeded();
}

template <class Policy>
void BasicFile<Policy>::RestorePointer(bool movePointer, DWORD transferred)
{
    // This returns to where the transfer began, not to where the pointer stood before SeekTo:
    // reading 40 bytes at 512 from FILE_BEGIN ends at 552 and goes back to 512. The count is
    // widened before the minus sign, because negating a DWORD would give a large forward offset.
    if (!movePointer)
        SeekTo(-static_cast<LONGLONG>(transferred), FILE_CURRENT);
}

template class BasicFile<StatusBase>;
template class BasicFile<FileStatusBase>;

} // namespace KvLib
