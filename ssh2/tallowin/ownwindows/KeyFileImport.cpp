// Importing a key into the open key list window from a file chosen in the open-file dialog.
#include "ssh2/tallowin/ownwindows/ClientKeysWindow.h"

#include "foundation/ReadFileLimited.h"
#include "ssh2/tallowin/codec/ClientKeys.h"
#include "ssh2/tallowin/codec/ImportedKeys.h"
#include "ssh2/tallowin/ownwindows/KeyListControls.h"
#include "ssh2/tallowin/ownwindows/OwnWindowFrame.h"

#include <commdlg.h>

#include <cstring>
#include <exception>
#include <optional>
#include <string>

namespace {

constexpr const char* kImportFailedCaption = "Key Importing Failed";

// The structure has its newer, larger size on systems newer than Windows NT 4.0.
DWORD OpenFileNameSize()
{
    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof version;
    // Major version 5 on the NT platform gets the full size; version 4, another platform or a
    // failed query falls back to the smaller one.
    const bool newer = GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT &&
                       version.dwMajorVersion > 4;
    return newer ? sizeof(OPENFILENAMEA) : OPENFILENAME_SIZE_VERSION_400A;
}

// The path chosen in the open-file dialog (ANSI), or nothing on Cancel.
std::optional<std::string> ChooseKeyFile(HWND owner)
{
    // The dialog reads this buffer as the initial file name, so it must start as a terminated
    // string. It also limits the path to 259 characters; a longer one makes the call fail, which
    // is then treated like Cancel.
    char file[260] = {};
    char title[256] = {};
    OPENFILENAMEA dialog{};
    dialog.lStructSize = OpenFileNameSize();
    dialog.hwndOwner = owner;
    dialog.lpstrFile = file;
    dialog.nMaxFile = sizeof file;
    dialog.lpstrFileTitle = title;
    dialog.nMaxFileTitle = sizeof title;
    dialog.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_ENABLESIZING;
    if (!GetOpenFileNameA(&dialog))
        return std::nullopt;
    return std::string(file);
}

// The keys of the file, or nothing after telling the failure.
std::optional<ImportedKeys> ReadKeyFile(const std::string& path)
{
    // Holds a copy of the message because the exception object ends with its handler, while the
    // message box is shown after it.
    std::string failure;
    try {
        ImportedKeys imported;
        KeyImportOptions everyFormat;
        CryptoPP::SecByteBlock content;
        ReadWholeFileByPath(content, cpstring(path.data(), static_cast<DWORD>(path.size()), CP_ACP), KeyFileSizeLimit,
                            true);
        imported.Import(content, everyFormat);
        return imported;
    } catch (const std::exception& error) {
        failure = error.what();
    }
    MessageBoxA(nullptr, failure.c_str(), kImportFailedCaption, MB_ICONWARNING);
    return std::nullopt;
}

} // namespace

// Does nothing unless the member's list window is open. Each later stage returns early on failure,
// so the keys, the rows and the modified flag change only at the very end.
void ImportFromFile(ClientKeys& keys)
{
    KeyListControls* controls = KeyListOf(keys);
    if (!controls)
        return;
    const std::optional<std::string> path = ChooseKeyFile(keys.m_hwnd);
    if (!path)
        return;
    const std::optional<ImportedKeys> imported = ReadKeyFile(*path);
    if (!imported)
        return;
    // A file can be read without an exception and still give no key, and front() must not be
    // called on an empty container.
    if (imported->keys.empty()) {
        MessageBoxA(nullptr, "No keys imported", kImportFailedCaption, MB_ICONWARNING);
        return;
    }
    // Takes just the first key, even if the file held several. The reference points into imported,
    // which outlives its use here.
    const ClientKey& key = imported->keys.front();
    // The lookup gets the key blob alone, so a different comment does not make a key new.
    if (keys.FindKey(key.GetKeyBlob()) >= 0) {
        const std::string text = "Key is already in the list - MD5: " + key.GetMd5Fingerprint();
        MessageBoxA(keys.m_hwnd, text.c_str(), "Key already in the list.", MB_ICONINFORMATION);
        return;
    }
    // The key goes to the end of m_keys and its row to the end of the list. Both must happen
    // together, since a row number is used directly as an index into m_keys.
    keys.m_keys.push_back(key);
    InsertListItem(*controls, key);
    MarkRootModified(keys);
}
