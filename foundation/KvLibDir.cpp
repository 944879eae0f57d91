// Directory operations: current directory, create, remove, full path, attributes, move, delete.
#include "foundation/KvLibDir.h"

#include "foundation/TextConversion.h"

namespace KvLib {
namespace {

// A text that an ANSI function wrote, converted from the ANSI code page.
widestring FromAnsi(const std::string& text) { return ToWideString(cpstring(text.data(), text.size(), GetACP())); }

} // namespace

// The constructor is the whole operation: creating the object makes the call and settles its
// outcome through Conclude, as with the other operations here.
template <class Policy>
SetCurrentDirectory<Policy>::SetCurrentDirectory(const WindowsPath& path)
{
    // decltype only borrows the signature; the wide function itself is given by name, the ANSI one
    // as a pointer.
    const BOOL done = path.Call<decltype(SetCurrentDirectoryW)>("SetCurrentDirectoryW", SetCurrentDirectoryA);
    // Conclude comes from a base that depends on Policy, hence "this->template". The text names
    // the ANSI function whichever form ran, so it does not tell the two apart.
    this->template Conclude<DirException>(!done, u"SetCurrentDirectoryA()");
}

template <class Policy>
GetCurrentDirectory<Policy>::GetCurrentDirectory(widestring& path)
{
    // With no input path whose form could decide, the general setting chooses between wide and
    // ANSI.
    if (WideFunctionsInUse()) {
        // Lookup raises Kernel32Dll::Err when the function is missing, before Conclude is reached.
        auto* getCurrentDirectory = Kernel32Dll::Instance().Lookup<decltype(GetCurrentDirectoryW)>("GetCurrentDirectoryW");
        std::u16string directory;
        const DWORD length = ReadWindowsText(directory, getCurrentDirectory);
        // A length of 0 means failure; path is assigned only when Conclude returns true.
        if (this->template Conclude<DirException>(length == 0, u"GetCurrentDirectoryA()"))
            path = directory;
        return;
    }
    std::string directory;
    const DWORD length = ReadWindowsText(directory, GetCurrentDirectoryA);
    if (this->template Conclude<DirException>(length == 0, u"GetCurrentDirectoryA()"))
        path = FromAnsi(directory);
}

template <class Policy>
CreateDirectory<Policy>::CreateDirectory(const WindowsPath& path, LPSECURITY_ATTRIBUTES securityAttributes)
{
    // Windows creates only the last directory of the path, so its parents must exist; null
    // securityAttributes give the default security.
    const BOOL done =
        path.Call<decltype(CreateDirectoryW)>("CreateDirectoryW", CreateDirectoryA, securityAttributes);
    this->template Conclude<DirException>(!done, u"CreateDirectoryA()");
}

template <class Policy>
RemoveDirectory<Policy>::RemoveDirectory(const WindowsPath& path)
{
    // Windows removes only an empty directory.
    const BOOL done = path.Call<decltype(RemoveDirectoryW)>("RemoveDirectoryW", RemoveDirectoryA);
    this->template Conclude<DirException>(!done, u"RemoveDirectoryA()");
}

template <class Policy>
GetFullPathName<Policy>::GetFullPathName(const WindowsPath& path, widestring& fullPath)
{
    if (path.IsWide()) {
        auto* getFullPathName = Kernel32Dll::Instance().Lookup<decltype(GetFullPathNameW)>("GetFullPathNameW");
        std::u16string full;
        // The lambda puts the path in front of the size and buffer that ReadWindowsText supplies.
        // The final null declines the pointer to the file name part.
        const DWORD length = ReadWindowsText(
            full, [&](DWORD size, WCHAR* buffer) { return getFullPathName(path.Wide(), size, buffer, nullptr); });
        if (this->template Conclude<DirException>(length == 0, u"GetFullPathNameA()"))
            fullPath = full;
        return;
    }
    std::string full;
    const DWORD length = ReadWindowsText(
        full, [&](DWORD size, char* buffer) { return GetFullPathNameA(path.Ansi(), size, buffer, nullptr); });
    // The ANSI result is converted to wide only after success, so fullPath otherwise keeps its old
    // value.
    if (this->template Conclude<DirException>(length == 0, u"GetFullPathNameA()"))
        fullPath = FromAnsi(full);
}

template <class Policy>
GetFileAttributes<Policy>::GetFileAttributes(const WindowsPath& path, DWORD& attributes)
{
    // The result is the attribute bits themselves, not a BOOL, so failure is the one value
    // INVALID_FILE_ATTRIBUTES.
    const DWORD found = path.Call<decltype(GetFileAttributesW)>("GetFileAttributesW", GetFileAttributesA);
    if (this->template Conclude<DirException>(found == INVALID_FILE_ATTRIBUTES, u"GetFileAttributesA()"))
        attributes = found;
}

template <class Policy>
MoveFile<Policy>::MoveFile(const WindowsPath& existingPath, const WindowsPath& newPath)
{
    // One function takes both paths, so a single path that is not wide sends both through their
    // ANSI form.
    const BOOL done = existingPath.IsWide() && newPath.IsWide()
                          ? Kernel32Dll::Instance().Lookup<decltype(MoveFileW)>("MoveFileW")(existingPath.Wide(),
                                                                                            newPath.Wide())
                          : MoveFileA(existingPath.AnsiForm().c_str(), newPath.AnsiForm().c_str());
    this->template Conclude<DirException>(!done, u"MoveFileA()");
}

template <class Policy>
DeleteFile<Policy>::DeleteFile(const WindowsPath& path)
{
    const BOOL done = path.Call<decltype(DeleteFileW)>("DeleteFileW", DeleteFileA);
    this->template Conclude<DirException>(!done, u"DeleteFileA()");
}

// The constructors are defined in this file, so other files can link only to the forms
// instantiated here. The last semicolon is left to each use.
#define KVLIB_DEFINE_BOTH_FORMS(Operation)    \
    template class Operation<StatusBase>;     \
    template class Operation<FileStatusBase>

// A new operation needs its own line in this list, or its users fail to link.
KVLIB_DEFINE_BOTH_FORMS(SetCurrentDirectory);
KVLIB_DEFINE_BOTH_FORMS(GetCurrentDirectory);
KVLIB_DEFINE_BOTH_FORMS(CreateDirectory);
KVLIB_DEFINE_BOTH_FORMS(RemoveDirectory);
KVLIB_DEFINE_BOTH_FORMS(GetFullPathName);
KVLIB_DEFINE_BOTH_FORMS(GetFileAttributes);
KVLIB_DEFINE_BOTH_FORMS(MoveFile);
KVLIB_DEFINE_BOTH_FORMS(DeleteFile);

} // namespace KvLib
