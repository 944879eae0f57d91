// CreateFileA/W: dispositions, read-only refusals, share modes, directory opens and the
// permissions of new files.
#include "kernel/errno_map.h"
#include "kernel/fail.h"
#include "kernel/file_object.h"
#include "kernel/file_path_error.h"
#include "kernel/file_security.h"
#include "kernel/file_share.h"
#include "kernel/file_status.h"
#include "kernel/path_map.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Opens or creates files for CreateFile. The disposition is looked up as a row of flags, the
// arguments are checked, and the path's status sends directories down their own route. For other
// paths the open, the exact mode, the share claim and the truncation follow in that order, so a
// refused open does not empty an existing file. The finished descriptors go into a FileObject,
// whose handle is returned.
constexpr DWORD kAllShareFlags = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// One row per disposition, so the later steps test flags and not the disposition itself. In the
// table mustCreate appears only together with mayCreate.
struct DispositionRule {
    DWORD disposition;
    bool mayCreate;
    bool mustCreate;
    bool truncates;       // an existing file loses its content
    bool reportsExisting; // success over an existing file sets ERROR_ALREADY_EXISTS
};

constexpr DispositionRule kDispositions[] = {
    {CREATE_NEW, true, true, false, false},
    {CREATE_ALWAYS, true, false, true, true},
    {OPEN_EXISTING, false, false, false, false},
    {OPEN_ALWAYS, true, false, false, true},
    {TRUNCATE_EXISTING, false, false, true, false},
};

// Null for a value outside the table, which OpenFile reports as an invalid parameter.
const DispositionRule* FindRule(DWORD disposition)
{
    for (const auto& rule : kDispositions)
        if (rule.disposition == disposition)
            return &rule;
    return nullptr;
}

bool ReadsData(DWORD access) { return (access & kReadDataRights) != 0; }
bool WritesData(DWORD access) { return (access & kWriteDataRights) != 0; }

// Descriptors of data-less opens are read-only, so they can carry share claims too.
bool DescriptorReadable(DWORD access) { return ReadsData(access) || !WritesData(access); }

// Creation and truncation flags are left out on purpose: OpenOrCreate adds the first, and Truncate
// does the second only after the share claim.
int OpenFlags(DWORD access, DWORD flagsAndAttributes)
{
    int flags = O_CLOEXEC | O_NOCTTY;
    if (!WritesData(access))
        flags |= O_RDONLY;
    else
        flags |= ReadsData(access) ? O_RDWR : O_WRONLY;
    // Append access alone makes every write go to the end; with FILE_WRITE_DATA as well, the file
    // position decides.
    if ((access & FILE_APPEND_DATA) && !(access & FILE_WRITE_DATA))
        flags |= O_APPEND;
    if (flagsAndAttributes & FILE_FLAG_WRITE_THROUGH)
        flags |= O_DSYNC;
    return flags;
}

// The flag existed comes from the open that succeeded, not from the earlier status query, so it
// holds even when another process creates or deletes the file in between.
struct OpenedFile {
    Descriptor fd;
    bool existed = false;
};

// Opens the existing file or creates it, as the rule allows; 0 or the errno value.
int OpenOrCreate(const std::string& path, int flags, mode_t mode, const DispositionRule& rule, OpenedFile& opened)
{
    for (;;) {
        // The plain open and the exclusive create are separate calls because O_CREAT alone would
        // not tell whether the file was there before.
        if (!rule.mustCreate) {
            opened.fd = Descriptor(open(path.c_str(), flags));
            if (opened.fd.Valid()) {
                opened.existed = true;
                return 0;
            }
            // Only a missing file leads on to creation; another error, such as EACCES, is final.
            if (errno != ENOENT || !rule.mayCreate)
                return errno;
        }
        opened.fd = Descriptor(open(path.c_str(), flags | O_CREAT | O_EXCL, mode));
        if (opened.fd.Valid()) {
            opened.existed = false;
            return 0;
        }
        if (errno != EEXIST || rule.mustCreate)
            return errno; // else the file appeared meanwhile: open it
    }
}

// A failing fstat counts as not regular, and the share claim is then skipped.
bool IsRegularFile(const Descriptor& fd)
{
    struct stat st {};
    return fstat(fd.Get(), &st) == 0 && S_ISREG(st.st_mode);
}

int Truncate(const std::string& path, const Descriptor& fd, DWORD access)
{
    // ftruncate needs a writable descriptor. CREATE_ALWAYS with read access only has none, so the
    // file is then truncated by its path.
    int result = WritesData(access) ? ftruncate(fd.Get(), 0) : truncate(path.c_str(), 0);
    return result == 0 ? 0 : errno;
}

// The last error is written after the insertion and on success too, since callers read
// ERROR_ALREADY_EXISTS from a call that succeeded. A null handle becomes INVALID_HANDLE_VALUE, the
// failure value of CreateFile.
HANDLE Insert(std::shared_ptr<FileObject> file, DWORD lastError)
{
    HANDLE handle = InsertHandle(std::move(file));
    if (handle == nullptr)
        return INVALID_HANDLE_VALUE;
    SetLastError(lastError);
    return handle;
}

// Directories open only for FILE_FLAG_BACKUP_SEMANTICS and without creating or truncating.
HANDLE OpenDirectory(const std::string& path, DWORD access, const DispositionRule& rule, DWORD flagsAndAttributes)
{
    // The directory is known to exist here, so CREATE_NEW can only fail.
    if (rule.mustCreate)
        return Fail(ERROR_FILE_EXISTS, INVALID_HANDLE_VALUE);
    if (!(flagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS) || rule.truncates)
        return Fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);
    Descriptor fd(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.Valid())
        return Fail(PathError(errno, path), INVALID_HANDLE_VALUE);
    return Insert(std::make_shared<FileObject>(std::move(fd), access),
                  rule.reportsExisting ? ERROR_ALREADY_EXISTS : NO_ERROR);
}

// A descriptor's bits are set after the umask has narrowed them, so they hold exactly; a file that
// cannot take them is removed again. 0 or the errno value.
int ApplyExactMode(const std::string& path, const Descriptor& fd, mode_t mode)
{
    if (fchmod(fd.Get(), mode) == 0)
        return 0;
    int error = errno;
    unlink(path.c_str());
    return error;
}

HANDLE OpenFile(const std::string& path, DWORD desiredAccess, DWORD share, const SECURITY_ATTRIBUTES* security,
                DWORD disposition, DWORD flagsAndAttributes)
{
    const DispositionRule* rule = FindRule(disposition);
    DWORD access = ExpandGenericAccess(desiredAccess);
    if (rule == nullptr || (share & ~kAllShareFlags) || (disposition == TRUNCATE_EXISTING && !WritesData(access)))
        return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
    // An empty exactMode means the default permissions, narrowed by the umask. The mode is worked
    // out before any file is touched, so an error here creates nothing.
    std::optional<mode_t> exactMode;
    if (DWORD error = NewFileMode(security, exactMode))
        return Fail(error, INVALID_HANDLE_VALUE);

    FileStatus status;
    // A failed query counts as not existing; the open below then meets the real error and reports
    // it.
    bool exists = QueryStatus(AT_FDCWD, path.c_str(), status) == 0;
    if (exists && status.IsDirectory())
        return OpenDirectory(path, access, *rule, flagsAndAttributes);
    if (exists && rule->mustCreate)
        return Fail(ERROR_FILE_EXISTS, INVALID_HANDLE_VALUE);
    // The refusal is explicit because the system lets a privileged process write to a file without
    // write bits. It also covers CREATE_ALWAYS with read access, which would empty the file.
    if (exists && status.IsReadOnly() && (WritesData(access) || rule->truncates))
        return Fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);

    // With FILE_ATTRIBUTE_READONLY the default 0666 becomes 0444. The creating open still returns
    // a writable descriptor, as the mode applies to later opens only.
    mode_t mode = exactMode.value_or(0666);
    if (flagsAndAttributes & FILE_ATTRIBUTE_READONLY)
        mode &= ~static_cast<mode_t>(0222);
    OpenedFile opened;
    if (int error = OpenOrCreate(path, OpenFlags(access, flagsAndAttributes), mode, *rule, opened))
        return Fail(PathError(error, path, ERROR_FILE_EXISTS), INVALID_HANDLE_VALUE);
    // An existing file keeps its permissions; only one created by this call takes the exact mode.
    if (exactMode && !opened.existed)
        if (int error = ApplyExactMode(path, opened.fd, mode))
            return Fail(ErrorFromErrno(error), INVALID_HANDLE_VALUE);

    // Only files keep share modes: on a pipe the extra read-only descriptor would be a reader.
    Descriptor shareLock;
    if (IsRegularFile(opened.fd)) {
        // A write-only open needs a second, readable descriptor to carry the claim. It is handed
        // to the FileObject together with the main one.
        if (!DescriptorReadable(access))
            shareLock = Descriptor(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
        int claimFd = DescriptorReadable(access) ? opened.fd.Get() : shareLock.Get();
        if (claimFd >= 0 && ClaimShare(claimFd, access, share) != ERROR_SUCCESS)
            return Fail(ERROR_SHARING_VIOLATION, INVALID_HANDLE_VALUE);
    }
    // This waits for the share claim, as the content could not be brought back after a sharing
    // violation.
    if (opened.existed && rule->truncates)
        if (int error = Truncate(path, opened.fd, access))
            return Fail(ErrorFromErrno(error), INVALID_HANDLE_VALUE);

    return Insert(std::make_shared<FileObject>(std::move(opened.fd), access, std::move(shareLock)),
                  rule->reportsExisting && opened.existed ? ERROR_ALREADY_EXISTS : NO_ERROR);
}

template <class Char>
HANDLE CreateFileOf(const Char* fileName, DWORD desiredAccess, DWORD shareMode, const SECURITY_ATTRIBUTES* security,
                    DWORD disposition, DWORD flagsAndAttributes)
{
    auto path = PathArgument(fileName);
    if (!path)
        return INVALID_HANDLE_VALUE;
    return OpenFile(*path, desiredAccess, shareMode, security, disposition, flagsAndAttributes);
}

} // namespace
} // namespace platform

// Templates are accepted and not used; handles are never inherited.
HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                          LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                          DWORD dwFlagsAndAttributes, HANDLE)
{
    return platform::CreateFileOf(lpFileName, dwDesiredAccess, dwShareMode, lpSecurityAttributes,
                                  dwCreationDisposition, dwFlagsAndAttributes);
}

HANDLE WINAPI CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                          LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                          DWORD dwFlagsAndAttributes, HANDLE)
{
    return platform::CreateFileOf(lpFileName, dwDesiredAccess, dwShareMode, lpSecurityAttributes,
                                  dwCreationDisposition, dwFlagsAndAttributes);
}
