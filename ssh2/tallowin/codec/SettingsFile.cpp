#include "ssh2/tallowin/codec/SettingsFile.h"

#include "foundation/KvLibHandle.h"
#include "foundation/SystemErrorText.h"

namespace {

constexpr char16_t LoadFailure[] = u"Error loading settings from file. ";
constexpr char16_t SaveFailure[] = u"Error saving settings to file. ";
constexpr char TemporarySuffix[] = ".saving-";

std::u16string CallFailed(const char16_t* operation, const char16_t* call)
{
    DWORD error = GetLastError();
    return std::u16string(operation) + call + u"() failed with the following error: " + SystemErrorTextWide(error);
}

// The opened file, closed by the last holder; nothing is closed when the open failed.
KvLib::Handle Opened(HANDLE handle) { return KvLib::Handle(handle, handle != INVALID_HANDLE_VALUE); }

bool Valid(const KvLib::Handle& file) { return file.Get() != INVALID_HANDLE_VALUE; }

// New files are readable and writable by their owner alone: they hold recoverable passwords.
constexpr char OwnerOnlyDescriptor[] = "D:P(A;;FA;;;OW)";

class OwnerOnlyAttributes {
public:
    OwnerOnlyAttributes()
    {
        if (ConvertStringSecurityDescriptorToSecurityDescriptorA(OwnerOnlyDescriptor, SDDL_REVISION_1, &m_descriptor,
                                                                 nullptr))
            m_attributes = {sizeof m_attributes, m_descriptor, FALSE};
    }
    ~OwnerOnlyAttributes() { LocalFree(m_descriptor); }
    OwnerOnlyAttributes(const OwnerOnlyAttributes&) = delete;
    OwnerOnlyAttributes& operator=(const OwnerOnlyAttributes&) = delete;

    bool Valid() const { return m_descriptor != nullptr; }
    SECURITY_ATTRIBUTES* Get() { return &m_attributes; }

private:
    PSECURITY_DESCRIPTOR m_descriptor = nullptr;
    SECURITY_ATTRIBUTES m_attributes{};
};

HANDLE OpenForWriting(const std::string& path, DWORD disposition, DWORD share, SECURITY_ATTRIBUTES* security = nullptr)
{
    return CreateFileA(path.c_str(), GENERIC_WRITE, share, security, disposition, FILE_ATTRIBUTE_ARCHIVE, nullptr);
}

// The target is refused as an open for writing would refuse it (read-only, or held open by a program
// that denies writing); a missing file is a new one. The probe shares everything, so that it never
// refuses, nor is refused by, another save's probe at the same moment.
std::u16string CheckTargetWritable(const std::string& path, bool& exists)
{
    const KvLib::Handle target =
        Opened(OpenForWriting(path, OPEN_EXISTING, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE));
    exists = Valid(target);
    if (exists || GetLastError() == ERROR_FILE_NOT_FOUND)
        return {};
    return CallFailed(SaveFailure, u"CreateFile");
}

// The temporary file of this process's saves: processes saving at once each write their own.
std::string TemporaryPath(const std::string& path)
{
    return path + TemporarySuffix + std::to_string(GetCurrentProcessId());
}

// A file left by an interrupted save of this process id is removed first, so the new one is created
// afresh with the owner-only descriptor (an existing file would keep its own permissions).
std::u16string WriteNewFile(const std::string& path, const std::string& bytes)
{
    OwnerOnlyAttributes security;
    if (!security.Valid())
        return CallFailed(SaveFailure, u"ConvertStringSecurityDescriptorToSecurityDescriptor");
    DeleteFileA(path.c_str());
    const KvLib::Handle file = Opened(OpenForWriting(path, CREATE_NEW, 0, security.Get()));
    if (!Valid(file))
        return CallFailed(SaveFailure, u"CreateFile");
    DWORD written = 0;
    if (!WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr))
        return CallFailed(SaveFailure, u"WriteFile");
    if (written != bytes.size()) {
        SetLastError(ERROR_HANDLE_DISK_FULL);
        return CallFailed(SaveFailure, u"WriteFile");
    }
    if (!FlushFileBuffers(file.Get()))
        return CallFailed(SaveFailure, u"FlushFileBuffers");
    return {};
}

// An existing target hands its permissions to the new file; a missing one is simply taken, unless
// another save has put a file there meanwhile, which is then replaced as well.
std::u16string PutInPlace(const std::string& temporary, const std::string& target, bool targetExists)
{
    if (!targetExists) {
        if (MoveFileExA(temporary.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH))
            return {};
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            return CallFailed(SaveFailure, u"MoveFileEx");
    }
    if (!ReplaceFileA(target.c_str(), temporary.c_str(), nullptr, 0, nullptr, nullptr))
        return CallFailed(SaveFailure, u"ReplaceFile");
    return {};
}

} // namespace

std::u16string ReadSettingsFile(const std::string& ansiPath, std::string& bytes)
{
    const KvLib::Handle file =
        Opened(CreateFileA(ansiPath.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!Valid(file))
        return CallFailed(LoadFailure, u"CreateFile");
    std::string buffer(SettingsFileLimit, '\0');
    DWORD read = 0;
    if (!ReadFile(file.Get(), buffer.data(), SettingsFileLimit, &read, nullptr))
        return CallFailed(LoadFailure, u"ReadFile");
    buffer.resize(read);
    bytes = std::move(buffer);
    return {};
}

std::u16string WriteSettingsFile(const std::string& ansiPath, const std::string& bytes)
{
    if (bytes.size() > SettingsFileLimit)
        return std::u16string(SaveFailure) + u"The settings take more than 512000 bytes; nothing was written.";
    bool targetExists = false;
    if (auto refused = CheckTargetWritable(ansiPath, targetExists); !refused.empty())
        return refused;
    const std::string temporary = TemporaryPath(ansiPath);
    auto failed = WriteNewFile(temporary, bytes);
    if (failed.empty())
        failed = PutInPlace(temporary, ansiPath, targetExists);
    if (!failed.empty())
        DeleteFileA(temporary.c_str());
    return failed;
}
