// The KvLib directory operations. Each is a result object whose constructor performs the
// operation, so that the object then tells the outcome; the policy parameter chooses the form
// (raising: KvLib::DirException; recording: the failure stays in the object), defaulting to the
// form the programs use. Outputs are set only on success. Paths are wide or narrow (KvLibPath.h).
#pragma once

#include "foundation/KvLibExceptions.h"
#include "foundation/KvLibPath.h"

namespace KvLib {

template <class Policy = StatusBase>
class SetCurrentDirectory : public WindowsResult<Policy> {
public:
    explicit SetCurrentDirectory(const WindowsPath& path);
};

// Replaces path with the current directory.
template <class Policy = StatusBase>
class GetCurrentDirectory : public WindowsResult<Policy> {
public:
    explicit GetCurrentDirectory(widestring& path);
};

template <class Policy = FileStatusBase>
class CreateDirectory : public WindowsResult<Policy> {
public:
    explicit CreateDirectory(const WindowsPath& path, LPSECURITY_ATTRIBUTES securityAttributes = nullptr);
};

template <class Policy = FileStatusBase>
class RemoveDirectory : public WindowsResult<Policy> {
public:
    explicit RemoveDirectory(const WindowsPath& path);
};

// Replaces fullPath with the full form of path.
template <class Policy = FileStatusBase>
class GetFullPathName : public WindowsResult<Policy> {
public:
    GetFullPathName(const WindowsPath& path, widestring& fullPath);
};

template <class Policy = FileStatusBase>
class GetFileAttributes : public WindowsResult<Policy> {
public:
    GetFileAttributes(const WindowsPath& path, DWORD& attributes);
};

template <class Policy = FileStatusBase>
class MoveFile : public WindowsResult<Policy> {
public:
    MoveFile(const WindowsPath& existingPath, const WindowsPath& newPath);
};

template <class Policy = FileStatusBase>
class DeleteFile : public WindowsResult<Policy> {
public:
    explicit DeleteFile(const WindowsPath& path);
};

// The local file commands' rename and removal: the outcome stays in the object (ErrorCode 0
// after success), nothing is raised.
using MoveFileResult = MoveFile<FileStatusBase>;
using DeleteFileResult = DeleteFile<FileStatusBase>;

#define KVLIB_DECLARE_BOTH_FORMS(Operation)          \
    extern template class Operation<StatusBase>;     \
    extern template class Operation<FileStatusBase>

KVLIB_DECLARE_BOTH_FORMS(SetCurrentDirectory);
KVLIB_DECLARE_BOTH_FORMS(GetCurrentDirectory);
KVLIB_DECLARE_BOTH_FORMS(CreateDirectory);
KVLIB_DECLARE_BOTH_FORMS(RemoveDirectory);
KVLIB_DECLARE_BOTH_FORMS(GetFullPathName);
KVLIB_DECLARE_BOTH_FORMS(GetFileAttributes);
KVLIB_DECLARE_BOTH_FORMS(MoveFile);
KVLIB_DECLARE_BOTH_FORMS(DeleteFile);

#undef KVLIB_DECLARE_BOTH_FORMS

} // namespace KvLib
