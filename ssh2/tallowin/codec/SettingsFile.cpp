#include "ssh2/tallowin/codec/SettingsFile.h"

#include "foundation/SystemErrorText.h"

namespace {

constexpr char16_t LoadFailure[] = u"Error loading settings from file. ";
constexpr char16_t SaveFailure[] = u"Error saving settings to file. ";
constexpr char TemporarySuffix[] = ".saving";

std::u16string CallFailed(const char16_t* operation, const char16_t* call)
{
    DWORD error = GetLastError();
    return std::u16string(operation) + call + u"() failed with the following error: " + SystemErrorTextWide(error);
}

class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : m_handle(handle) {}
    ~FileHandle()
    {
        if (Valid())
            CloseHandle(m_handle);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    bool Valid() const { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return m_handle; }

private:
    HANDLE m_handle;
};

HANDLE OpenForWriting(const std::string& path, DWORD disposition)
{
    return CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, disposition, FILE_ATTRIBUTE_ARCHIVE, nullptr);
}

// The target is refused exactly as a direct open for writing would refuse it; a missing file is
// a new one.
std::u16string CheckTargetWritable(const std::string& path)
{
    FileHandle target(OpenForWriting(path, OPEN_EXISTING));
    if (target.Valid() || GetLastError() == ERROR_FILE_NOT_FOUND)
        return {};
    return CallFailed(SaveFailure, u"CreateFile");
}

std::u16string WriteWhole(const std::string& path, const std::string& bytes)
{
    FileHandle file(OpenForWriting(path, CREATE_ALWAYS));
    if (!file.Valid())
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

} // namespace

std::u16string ReadSettingsFile(const std::string& ansiPath, std::string& bytes)
{
    FileHandle file(CreateFileA(ansiPath.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid())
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
    if (auto refused = CheckTargetWritable(ansiPath); !refused.empty())
        return refused;
    std::string temporary = ansiPath + TemporarySuffix;
    if (auto failed = WriteWhole(temporary, bytes); !failed.empty()) {
        DeleteFileA(temporary.c_str());
        return failed;
    }
    if (!MoveFileExA(temporary.c_str(), ansiPath.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        auto failed = CallFailed(SaveFailure, u"MoveFileEx");
        DeleteFileA(temporary.c_str());
        return failed;
    }
    return {};
}
